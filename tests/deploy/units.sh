#!/usr/bin/env bash
# The systemd units as `cmake --install --component systemd` puts them: below the prefix, naming
# the lumora-server of that prefix, accepted by systemd's own checker without a word, of the kind
# that waits for the server's readiness and feeds a watchdog, and stopped with their target.
#   tests/deploy/units.sh BUILD_DIR
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
build="$(cd "$1" && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/usr"
fail() { echo "units: $*" >&2; exit 1; }

cmake --install "$build" --component systemd --prefix "$prefix" >"$scratch/install.log" \
  || { cat "$scratch/install.log" >&2; fail "the component does not install"; }
units="$prefix/lib/systemd/system"
[[ -f "$units/lumora-server@.service" && -f "$units/lumora.target" ]] || fail "units missing: $(find "$prefix" -type f)"
for unit in lumora-backup.service lumora-backup.timer; do [[ -f "$units/$unit" ]] || fail "$unit missing"; done
[[ -x "$prefix/libexec/lumora/lumora-backup" ]] || fail "the backup program is missing"
grep -q "^ExecStart=$prefix/libexec/lumora/lumora-backup$" "$units/lumora-backup.service" || fail "the backup unit does not name it"
[[ -z "$(find "$prefix" -type f ! -path "$units/*" ! -path "$prefix/libexec/lumora/*")" ]] \
  || fail "the component installs more than the units"
grep -q "^ExecStart=$prefix/bin/lumora-server serve " "$units/lumora-server@.service" \
  || fail "ExecStart does not name the installed program: $(grep ExecStart "$units/lumora-server@.service")"
for line in Type=notify WatchdogSec= PartOf=lumora.target; do
  grep -q "^$line" "$units/lumora-server@.service" || fail "$line missing"
done
grep -q "^Wants=.*lumora-server@8787.service" "$units/lumora.target" || fail "the target starts no instance"

if command -v systemd-analyze >/dev/null; then
  # The checker wants the program it names; verify exits 0 on unknown keys, so any word fails.
  mkdir -p "$prefix/bin"
  cp "$build/lumora-server" "$prefix/bin/lumora-server"
  ln -s lumora-server@.service "$units/lumora-server@8787.service"
  ln -s lumora-server@.service "$units/lumora-server@8788.service"
  out=$(cd "$units" && systemd-analyze verify --man=no ./lumora-server@8787.service ./lumora.target \
    ./lumora-backup.service ./lumora-backup.timer 2>&1) || true
  [[ -z "$out" ]] || fail "systemd-analyze verify: $out"
else
  echo "*** units: systemd-analyze missing, the checker's part SKIPPED ***" >&2
fi
echo "units: passed"
