#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the same time, a few at once, each from its seed
# corpus in tests/fuzz/corpus/NAME plus what earlier runs found (BUILD/fuzz/corpus/NAME).
#   scripts/run-fuzzers.sh BUILD SECONDS
# Fails when any target reports a crash, a leak, a sanitizer error, a failed property or a hang;
# the input that did it is kept in BUILD/fuzz/findings/NAME/ and named in the summary.
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds}
parallel=$(( $(nproc) / 2 ))
(( parallel < 1 )) && parallel=1
(( parallel > 4 )) && parallel=4

shopt -s nullglob
programs=("$build"/tests/fuzz/fuzz_*)
if (( ${#programs[@]} == 0 )); then
  echo "run-fuzzers: no fuzz targets in $build/tests/fuzz" >&2
  exit 1
fi

run_one() {
  local program=$1 seconds=$2 build=$3
  local name=${program##*/fuzz_}
  local corpus="$build/fuzz/corpus/$name" findings="$build/fuzz/findings/$name" log="$build/fuzz/logs/$name.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1
  local status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  printf '%s %s %s\n' "$name" "$status" "${runs:-?}"
}
export -f run_one

results=$(printf '%s\n' "${programs[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build")

failed=0
printf '%-16s %12s  %s\n' target inputs result
while read -r name status runs; do
  if [[ "$status" == 0 ]]; then
    printf '%-16s %12s  ok\n' "$name" "$runs"
  else
    failed=1
    printf '%-16s %12s  FAILED (exit %s), see %s\n' "$name" "$runs" "$status" "$build/fuzz/logs/$name.log"
    for input in "$build/fuzz/findings/$name"/*; do
      echo "    input kept: $input (copy it into tests/fuzz/corpus/$name/ once fixed)"
    done
  fi
done <<< "$(sort <<< "$results")"
exit $failed
