#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the app need, only those missing.
#   scripts/deps.sh            what building and running the app needs (./run)
#   scripts/deps.sh --tests    that, and the real desktops the tests start headless (./check)
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsimdjson-dev libtomlplusplus-dev libcli11-dev
  libcurl4-openssl-dev libboost-dev libsqlite3-dev
  libicu-dev libturbojpeg0-dev libpng-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  libsystemd-dev dbus xvfb xauth
  clang-16 libclang-rt-16-dev
  clang-format
  clang-tidy
  desktop-file-utils appstream
  postgresql libpq-dev nginx
  libx11-dev libxrandr-dev
)
# The desktops the tests meet (tests/desktops): plain X11 with RandR monitors and feh, sway with
# its background and screenshot tools, GNOME Shell with the desktop portal and its GNOME backend,
# KDE Plasma on KWin's Wayland session, and dbus-x11 (whose bus autolaunch the app must not leave
# behind). Only ./check needs them.
desktop_packages=(
  feh x11-xserver-utils x11-apps
  sway swaybg grim
  mutter gnome-shell gsettings-desktop-schemas xdg-desktop-portal xdg-desktop-portal-gnome
  kwin-wayland plasma-workspace plasma-desktop qtwayland5 kactivitymanagerd
  dbus-x11
)
case "${1:-}" in
  --tests) packages+=("${desktop_packages[@]}") ;;
  "") ;;
  *) echo "deps.sh: unknown option '$1' (--tests or nothing)" >&2; exit 2 ;;
esac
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
