#!/usr/bin/env bash
# Removes what `make install` wrote, as listed in its install manifest (paths without DESTDIR; the
# same DESTDIR is given again), then the program folder when it is left empty, and refreshes the
# menu cache of that installation.
set -euo pipefail
manifest=${1:?usage: uninstall.sh install_manifest.txt}
if [ ! -f "$manifest" ]; then
  echo "Nothing to uninstall: $manifest not found (run make install first)." >&2
  exit 1
fi

apps_dirs=()
while IFS= read -r file || [ -n "$file" ]; do
  [ -n "$file" ] || continue
  file=${DESTDIR:-}$file
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "Removed $file"
  fi
  case $file in
    */share/applications/*.desktop) apps_dirs+=("$(dirname -- "$file")") ;;
    */lib/korvia-viewer/*) rmdir --ignore-fail-on-non-empty -- "$(dirname -- "$file")" 2>/dev/null || true ;;
  esac
done <"$manifest"

if [ -z "${DESTDIR:-}" ] && command -v update-desktop-database >/dev/null; then
  for dir in "${apps_dirs[@]+"${apps_dirs[@]}"}"; do
    [ -d "$dir" ] && update-desktop-database -q "$dir" || true
  done
fi
