#!/usr/bin/env bash
# Packs the installed program tree of a build (the folder the updater replaces as a whole) into
# korvia-viewer-<version>-linux-<arch>.tar.gz in that build folder. Sign it with
# `minisign -S -m <archive>` and publish it with its signature in latest.json.
set -euo pipefail
build=${1:?usage: release-archive.sh BUILD_DIR}
# The version the program reports: KORVIA_APP_VERSION when the build sets one, else the project's.
version=$(sed -n 's/^KORVIA_APP_VERSION:STRING=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(uname -m)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" --prefix /tree --strip >/dev/null
archive=$build/korvia-viewer-$version-linux-$arch.tar.gz
tar --create --gzip --owner=0 --group=0 --numeric-owner --file "$archive" \
  --directory "$stage/tree/lib" korvia-viewer
echo "Wrote $archive"
