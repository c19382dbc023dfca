#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Every flag the two programs and their commands list in their help is in their manual page and in
# each of their shell completions, so a flag added to a program and not to its documentation fails.
#   flags_documented_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# The help of a program's command line, run where it can touch nothing of the user's.
help_of() {
  (cd "$scratch" && env HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" timeout 20 "$@" 2>&1) || true
}

# The flags a help text names: --word, --word-word, ...
flags_in() { grep -oE -- '--[a-z][a-z0-9-]*' | sort -u; }

check_program() {
  local program="$1"
  shift
  local flags
  flags=$(for args in "$@"; do
    # shellcheck disable=SC2086
    help_of "$build/$program" $args --help
  done | flags_in)
  [[ -n "$flags" ]] || { echo "FAIL: $program printed no flags in its help"; failures=$((failures + 1)); return; }
  local man_text
  man_text=$(sed 's/\\-/-/g' "$source_dir/data/man/$program.1")
  local flag name
  for flag in $flags; do
    name="${flag#--}"
    grep -qF -- "$flag" <<<"$man_text" || { echo "FAIL: $flag of $program is not in data/man/$program.1"; failures=$((failures + 1)); }
    grep -qF -- "$flag" "$source_dir/data/completions/$program.bash" \
      || { echo "FAIL: $flag of $program is not in data/completions/$program.bash"; failures=$((failures + 1)); }
    grep -qF -- "$flag" "$source_dir/data/completions/_$program" \
      || { echo "FAIL: $flag of $program is not in data/completions/_$program"; failures=$((failures + 1)); }
    grep -qE -- "-l $name( |$)" "$source_dir/data/completions/$program.fish" \
      || { echo "FAIL: $flag of $program is not in data/completions/$program.fish"; failures=$((failures + 1)); }
  done
  echo "$program: $(wc -w <<<"$flags") flags, each in the manual page and the three completions"
}

check_program lumora "" "rotate" "favourites" "favourites export" "favourites import"
[[ -x "$build/lumora-server" ]] && check_program lumora-server "" "serve" "seed" "import"
((failures == 0))
