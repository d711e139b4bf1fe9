#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zentrope desktop needs.
# Idempotent: packages already present are left alone, and apt is only consulted when
# something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang-format
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libglib2.0-dev
  nlohmann-json3-dev libbrotli-dev brotli libx11-dev libxi-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # loaded at run time
  libayatana-appindicator3-1 libunity9 xdg-utils
  # tests and benchmarks
  xvfb xauth openbox xdotool wmctrl x11-utils xclip dbus dbus-x11 python3 python3-dbus python3-gi
  python3-xlib
  openssl iproute2 util-linux mount desktop-file-utils procps libglib2.0-bin
  x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
