#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Runs ./check as a newcomer would on a fresh Debian 12 that has only git: a minimal root made with
# debootstrap from this machine's Debian mirror, git installed in it, this repository cloned there
# (its committed state, HEAD), and ./check run in the clone, installing everything else itself.
# Needs root and the Debian mirror; takes a while (every package the tests need is installed).
#   scripts/fresh-debian-check.sh [CHECK_ARGS...]   JOBS=N is passed on; KEEP_ROOT=1 keeps the root
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "fresh-debian-check: debootstrap and chroot need root" >&2; exit 1; }
repo="$(pwd)"
cache="$repo/build-deb/debootstrap-cache"
started=$(date +%s)
say() { echo "fresh-debian-check: $* ($(($(date +%s) - started)) s)"; }

source scripts/debian-root.sh
trap 'debian_root_remove "$([[ "${KEEP_ROOT:-0}" == 1 ]] && echo keep)"' EXIT
debian_root_make "$cache" /tmp/lumora-fresh-debootstrap.log || exit 1
root="$DEBIAN_ROOT"
rm -f "$root/usr/sbin/policy-rc.d" # ./check itself must keep the services from starting
# The committed state as a bundle: a clone of it needs nothing outside the root (a worktree's .git
# is only a pointer into the main repository).
git bundle create -q "$root/lumora.bundle" HEAD
say "Debian 12 root in $root"

in_root() { debian_root_run "$@"; }
in_root apt-get update >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends git ca-certificates >/dev/null
in_root git -c advice.detachedHead=false clone -q /lumora.bundle /root/lumora
say "cloned; ./check $*"
status=0
in_root env JOBS="${JOBS:-}" CI="${CI:-}" bash -c 'cd /root/lumora && ./check "$@"' check "$@" || status=$?
# Nothing the check installed may have started a system service.
if in_root sh -c 'ls /run/postgresql/*.pid /run/nginx.pid 2>/dev/null' | grep -q .; then
  echo "fresh-debian-check: a system PostgreSQL or nginx was started" >&2
  status=1
fi
say "./check exited $status"
exit "$status"
