#!/usr/bin/env bash
# Installs the Debian packages a job needs, only those missing, and says which before it does.
#   scripts/deps.sh run       what building and running the two programs needs (./run)
#   scripts/deps.sh check     that, what the tests, the benchmarks and the tools of ./check need, and
#                             the real desktops the desktop tests start headless
#   scripts/deps.sh package   that of check, and what building the .deb packages in a fresh Debian root needs
#   scripts/deps.sh desktops  the real desktops the desktop tests start headless
# (no argument is check). Not root: apt-get runs through sudo. Server packages (PostgreSQL, nginx) are
# installed with their start blocked: the tests start their own instances, and nothing here leaves a
# system service running.
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
job="${1:-check}"

run_packages=(
  build-essential cmake ninja-build pkg-config
  libsimdjson-dev libtomlplusplus-dev libcli11-dev
  libcurl4-openssl-dev libboost-dev libsqlite3-dev libpq-dev zlib1g-dev
  libicu-dev libturbojpeg0-dev libpng-dev libfontconfig-dev
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libsystemd-dev libvips-dev libx11-dev libxrandr-dev
)
check_packages=(
  git curl python3 ca-certificates
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  dbus xvfb xauth libx11-dev
  openbox feh
  clang-16 libclang-rt-16-dev
  clang-format clang-tidy
  desktop-file-utils appstream reuse
  postgresql libpq-dev nginx
  libvips-tools
)
package_packages=(
  dpkg-dev file lintian debootstrap fakeroot
)
# The desktops the tests meet (tests/desktops): plain X11 with RandR monitors and feh, sway with
# its background and screenshot tools, GNOME Shell with the desktop portal and its GNOME backend,
# KDE Plasma on KWin's Wayland session, and dbus-x11 (whose bus autolaunch the app must not leave
# behind). ./check needs them; ./run does not.
desktop_packages=(
  feh x11-xserver-utils x11-apps
  sway swaybg grim
  mutter gnome-shell gsettings-desktop-schemas xdg-desktop-portal xdg-desktop-portal-gnome
  kwin-wayland plasma-workspace plasma-desktop qtwayland5 kactivitymanagerd
  dbus-x11
)

case "$job" in
  run) packages=("${run_packages[@]}") ;;
  check) packages=("${run_packages[@]}" "${check_packages[@]}" "${desktop_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${check_packages[@]}" "${desktop_packages[@]}" "${package_packages[@]}") ;;
  desktops) packages=("${desktop_packages[@]}") ;;
  *) echo "deps: unknown job '$job' (run, check, package or desktops)" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "deps: installing the Debian packages '$job' needs that are missing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "deps: not root and no sudo: install them as root, then run this again" >&2; exit 1; }
  sudo_cmd=(sudo)
  echo "deps: not root, so through sudo"
fi
# A policy-rc.d that answers 101 keeps the maintainer scripts from starting any service they install.
policy=/usr/sbin/policy-rc.d
blocked=0
if [[ ! -e "$policy" ]]; then
  printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
  "${sudo_cmd[@]}" chmod 755 "$policy"
  blocked=1
fi
unblock() { ((blocked)) && "${sudo_cmd[@]}" rm -f "$policy"; return 0; }
trap unblock EXIT
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
