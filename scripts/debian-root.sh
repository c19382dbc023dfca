# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that try Lumora on a fresh Debian 12 (scripts/package-test.sh,
# scripts/fresh-debian-check.sh): a minimal root made with debootstrap from the Debian mirror this
# machine's apt uses, with /proc, /sys and /dev mounted, and taken down again. Needs root.
#   debian_root_make CACHE_DIR LOG     sets DEBIAN_ROOT; returns non-zero with the reason on stderr
#   debian_root_run CMD...             runs CMD in the root with a clean environment
#   debian_root_remove [keep]          unmounts what was mounted; removes the root unless "keep"

debian_root_mirror() {
  local mirror
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Release: bookworm' 'Component: main' 2>/dev/null | head -n 1)
  [[ -n "$mirror" ]] || mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [[ -n "$mirror" ]] || { echo "no Debian mirror in this machine's apt sources" >&2; return 1; }
  echo "$mirror"
}

debian_root_make() {
  local cache="$1" log="$2" mirror
  mirror=$(debian_root_mirror) || return 1
  DEBIAN_ROOT=$(mktemp -d /tmp/lumora-debian-root.XXXXXX)
  chmod 755 "$DEBIAN_ROOT" # the root folder of the new system, which every user must pass
  mkdir -p "$cache"
  debootstrap --variant=minbase --cache-dir="$cache" bookworm "$DEBIAN_ROOT" "$mirror" >"$log" 2>&1 \
    || { tail -20 "$log" >&2; echo "debootstrap failed (log: $log)" >&2; return 1; }
  # The root a mount point of its own, as a booted system's is (mount namespaces inside need one).
  mount --bind "$DEBIAN_ROOT" "$DEBIAN_ROOT"
  mount -t proc proc "$DEBIAN_ROOT/proc"
  # /sys with what is mounted under it (the cgroup hierarchy a service manager runs in), taken
  # down with the root without touching this machine's.
  mount --rbind /sys "$DEBIAN_ROOT/sys"
  mount --make-rslave "$DEBIAN_ROOT/sys"
  mount --bind /dev "$DEBIAN_ROOT/dev"
  mount --bind /dev/pts "$DEBIAN_ROOT/dev/pts"
  mount -t tmpfs shm "$DEBIAN_ROOT/dev/shm"
  # What a booted system has from its first boot: /run in memory, with /run/lock, and a machine id
  # (D-Bus and the programs on it refuse to run without one).
  mount -t tmpfs -o mode=755,nosuid,nodev run "$DEBIAN_ROOT/run"
  mkdir -p "$DEBIAN_ROOT/run/lock"
  chmod 1777 "$DEBIAN_ROOT/run/lock"
  [[ -s "$DEBIAN_ROOT/etc/machine-id" ]] || tr -d - </proc/sys/kernel/random/uuid >"$DEBIAN_ROOT/etc/machine-id"
  # Nothing installed in the root may start a service there.
  printf '#!/bin/sh\nexit 101\n' >"$DEBIAN_ROOT/usr/sbin/policy-rc.d"
  chmod 755 "$DEBIAN_ROOT/usr/sbin/policy-rc.d"
}

debian_root_run() {
  chroot "$DEBIAN_ROOT" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 TERM=dumb "$@"
}

debian_root_remove() {
  [[ -n "${DEBIAN_ROOT:-}" && -d "$DEBIAN_ROOT" ]] || return 0
  # Everything mounted under the root, deepest first (what tests left mounted there too).
  local m
  findmnt -rn -o TARGET | awk -v root="$DEBIAN_ROOT" 'index($0, root) == 1' | sort -r | while read -r m; do
    umount -l "$m" 2>/dev/null || true
  done
  [[ "${1:-}" == keep ]] || rm -rf "$DEBIAN_ROOT"
}
