#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Builds the two .deb packages (CPack, prefix /usr), checks them with lintian (no error may remain),
# and tries them as a user of a fresh Debian 12 would: a minimal root made with debootstrap from this
# machine's own Debian mirror, `apt-get install ./lumora_*.deb ./lumora-server_*.deb` in it, then
# `lumora --version`, a sample collection seeded and served by the packaged lumora-server, the packaged
# app headless against it (--dump-tree and a screenshot, kept in build-deb/package-test/), and
# `apt-get purge`, after which no file of the packages, their user or their data may be left.
# Needs root (debootstrap, chroot) and the Debian mirror: `./check --package` runs it.
#   JOBS=N              build jobs (default: every core)
#   LUMORA_DEB_BUILD    build folder (default: build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lumora-server.sh
[[ $(id -u) -eq 0 ]] || { echo "package-test: debootstrap and chroot need root; run it as root or with sudo" >&2; exit 1; }
jobs="${JOBS:-$(nproc)}"
build="$(pwd)/${LUMORA_DEB_BUILD:-build-deb}"
out="$build/package-test"
started=$(date +%s)
say() { echo "package-test: $* ($(($(date +%s) - started)) s)"; }

# 1. The packages.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DLUMORA_TESTS=OFF -DLUMORA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/lumora_*.deb "$build"/lumora-server_*.deb)
for deb in "${debs[@]}"; do [[ -f "$deb" ]] || { echo "package-test: $deb was not made" >&2; exit 1; }; done
say "made ${debs[*]##*/}"

# 2. lintian: warnings are shown, errors fail.
lintian_report=$(lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -v 'running with root privileges' || true)
[[ -z "$lintian_report" ]] || echo "$lintian_report"
if grep -q '^E: ' <<<"$lintian_report"; then
  echo "package-test: lintian reports errors" >&2
  exit 1
fi
say "lintian: no errors"

# 3. A fresh Debian 12 root, from the mirror this machine's apt uses.
source scripts/debian-root.sh
trap debian_root_remove EXIT
debian_root_make "$build/debootstrap-cache" "$build/debootstrap.log" || exit 1
root="$DEBIAN_ROOT"
say "Debian 12 root made in $root"

in_root() { debian_root_run "$@"; }
# Every file of the root apart from what apt, dpkg and logs keep for themselves.
files_of_root() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./var/lib/dpkg \
    -o -path ./var/lib/apt -o -path ./var/cache -o -path ./var/log -o -path ./root \) -prune -o -print | sort)
}
files_of_root >"$build/root-before.txt"

# 4. Install the packages as a user would.
cp "${debs[@]}" "$root/tmp/"
in_root apt-get update >"$build/apt.log" 2>&1
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "${debs[@]/#$build\//\/tmp\/}" >>"$build/apt.log" 2>&1 \
  || { tail -30 "$build/apt.log" >&2; echo "package-test: apt-get install failed" >&2; exit 1; }
say "installed with apt-get"

# 5. Use them.
version=$(in_root lumora --version)
[[ "$version" =~ ^lumora\ [0-9] ]] || { echo "package-test: lumora --version printed '$version'" >&2; exit 1; }
in_root getent passwd lumora-server >/dev/null || { echo "package-test: the package made no lumora-server user" >&2; exit 1; }
[[ "$(in_root stat -c %U /var/lib/lumora-server)" == lumora-server ]] || { echo "package-test: no state folder of the server's user" >&2; exit 1; }
[[ -f "$root/usr/lib/systemd/system/lumora-server.service" ]] || { echo "package-test: no lumora-server.service" >&2; exit 1; }
in_root lumora-server seed --root /tmp/collection/root --db /tmp/collection/lumora.sqlite --pictures 12 >"$build/seed.log" 2>&1 \
  || { cat "$build/seed.log" >&2; echo "package-test: the packaged lumora-server did not seed" >&2; exit 1; }
in_root lumora-server --listen 127.0.0.1:0 --root /tmp/collection/root --db /tmp/collection/lumora.sqlite \
  >"$build/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; debian_root_remove' EXIT
port=$(lumora_server_port "$build/server.log" "$server") || { echo "package-test: the packaged server named no port" >&2; exit 1; }
mkdir -p "$out"
app=(env SDL_AUDIODRIVER=dummy lumora --headless --server "http://127.0.0.1:$port/")
in_root "${app[@]}" --dump-tree >"$out/tree.txt" 2>"$out/dump.log" \
  || { cat "$out/dump.log" >&2; echo "package-test: the packaged app's --dump-tree failed" >&2; exit 1; }
grep -q '^ *HomeButton ' "$out/tree.txt" || { echo "package-test: the tree has no HomeButton" >&2; exit 1; }
in_root "${app[@]}" --quit-after 8 --screenshot /tmp/screenshot.png 2>"$out/app.log" \
  || { cat "$out/app.log" >&2; echo "package-test: the packaged app failed" >&2; exit 1; }
cp "$root/tmp/screenshot.png" "$out/screenshot.png"
grep -q 'could not be read' "$out/app.log" && { echo "package-test: the packaged app missed its resources" >&2; exit 1; }
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
say "$version ran headless against the packaged server on port $port (tree and screenshot in $out)"

# 6. Purge: nothing of the packages is left.
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y --autoremove lumora lumora-server >>"$build/apt.log" 2>&1 \
  || { tail -30 "$build/apt.log" >&2; echo "package-test: apt-get purge failed" >&2; exit 1; }
files_of_root >"$build/root-after.txt"
# (adduser's and deluser's backups of the user files are the system's; what the app wrote in the home of
# the user who ran it is that user's data, which no purge removes.)
left=$(comm -13 "$build/root-before.txt" "$build/root-after.txt" | grep -vE '^\./etc/(ld\.so\.cache|(passwd|group|shadow|gshadow)-)$' || true)
left+=$(cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./root \) -prune -o -name '*lumora*' -print)
in_root getent passwd lumora-server >/dev/null && left+=$'\nthe user lumora-server'
if [[ -n "$left" ]]; then
  echo "package-test: apt-get purge left these behind:" >&2
  echo "$left" >&2
  exit 1
fi
say "purged, nothing left; passed"
