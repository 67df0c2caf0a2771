#!/usr/bin/env bash
# Installs what building, running and testing need: Debian packages (only the missing ones) and the
# UI's npm packages. Safe to run again; does nothing when everything is present.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config clang-format clang libclang-rt-14-dev
  libgtk-4-dev libwebkitgtk-6.0-dev webkit2gtk-driver
  nlohmann-json3-dev libsodium-dev libsecret-1-dev libsoup-3.0-dev libcups2-dev libpoppler-glib-dev
  libgtest-dev libgmock-dev
  cups-daemon cups-client cups-filters printer-driver-cups-pdf
  xvfb xauth x11-utils xdotool dbus dbus-x11 at-spi2-core gnome-keyring
  chromium
  qpdf poppler-utils mupdf-tools imagemagick
  librsvg2-bin desktop-file-utils appstream-util lintian xdg-utils libglib2.0-bin shared-mime-info dpkg-dev minisign
  fonts-noto-core fonts-hosny-amiri libharfbuzz-bin pngcheck
  # Benchmarks only: their documentation holds the real manuals (PDF) the search benchmark reads.
  valgrind nettle-dev
  nodejs npm
  # Benchmark only: the desktop's reader, the reference for the first-page-on-screen figure.
  evince
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node and npm may come from outside Debian's packages on some machines; accept any working pair.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  echo "Installing Debian packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

stamp=ui/node_modules/.install-stamp
if [ ! -f "$stamp" ] || [ ui/package-lock.json -nt "$stamp" ]; then
  (cd ui && npm ci --no-audit --no-fund)
  touch "$stamp"
fi
