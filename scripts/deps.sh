#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need, only those missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsimdjson-dev libtomlplusplus-dev libcli11-dev
  libcurl4-openssl-dev libboost-dev libsqlite3-dev
  libicu-dev libturbojpeg0-dev libpng-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libsystemd-dev dbus xvfb xauth feh x11-xserver-utils
  clang-16 libclang-rt-16-dev
  clang-format
  clang-tidy
  desktop-file-utils appstream
  postgresql libpq-dev nginx
  libvips-dev libvips-tools
  libx11-dev
)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
