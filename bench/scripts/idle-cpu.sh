#!/usr/bin/env bash
# What the idle app costs: CPU of `lumora` in a real window on Xvfb over 10 s in which nothing
# moves, on the home grid and in the picture viewer, with frames drawn only when something
# visible changed (the default) beside --redraw always (every frame drawn), and in the search field
# whose caret blinks. The figures are the run time of all of the app's threads, read in nanoseconds
# from /proc/PID/task/*/schedstat, printed as % of one core beside the goal of 0.05 % (the caret's
# scene excepted: it draws twice a second).
#
#   bench/scripts/idle-cpu.sh [BUILD]     BUILD: the build folder (default: build)
#
# It makes a collection of 120 pictures in a temporary folder, serves it with lumora-server on
# 127.0.0.1 and removes everything again when done.
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lumora-server.sh
build="${1:-build}"
idle_seconds=10
for program in lumora lumora-server; do
  [[ -x "$build/$program" ]] || { echo "idle-cpu: $build/$program is not built" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "idle-cpu: Xvfb is needed" >&2; exit 1; }

work=$(mktemp -d)
server_pid="" xvfb_pid="" app_pid=""
cleanup() {
  for pid in $app_pid $server_pid $xvfb_pid; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/collection"
"$build/lumora-server" seed --root "$work/collection/root" --db "$work/collection/lumora.sqlite" --pictures 120 >/dev/null 2>&1
"$build/lumora-server" --listen 127.0.0.1:0 --root "$work/collection/root" --db "$work/collection/lumora.sqlite" \
  >"$work/server.log" 2>&1 &
server_pid=$!
port=$(lumora_server_port "$work/server.log" "$server_pid") || { echo "idle-cpu: the server did not start" >&2; exit 1; }

# A display of its own: Xvfb names the number it took.
exec 4<> <(:)
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display_number <&4 || { echo "idle-cpu: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display_number"
export SDL_AUDIODRIVER=dummy

cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }
# The UI thread alone (its thread id is the process id): the host's own wake-ups, without the sound
# mixer's thread, which wakes for every buffer while the ambient sound plays.
ui_ns() { awk '{ printf "%.0f", $1 }' /proc/"$1"/task/"$1"/schedstat; }

# Runs the app with a script that brings it to the place to measure, waits there, and quits;
# prints the % of one core it used over the idle stretch.
measure() {
  local redraw=$1 place=$2
  local script="$work/$place.script"
  {
    echo "wait 5"
    [[ "$place" == viewer ]] && echo "tap 120" && echo "wait 3"
    [[ "$place" == search ]] && echo "tap GirilenVeri" && echo "wait 3"
    echo "wait $((idle_seconds + 6))"
  } >"$script"
  local settle=7
  [[ "$place" != home ]] && settle=10
  "$build/lumora" --server "http://127.0.0.1:$port/" --probe "http://127.0.0.1:$port/probe" \
    --data-dir "$work/data-$redraw-$place" --cache-dir "$work/cache-$redraw-$place" \
    --redraw "$redraw" --script "$script" --log-file "$work/app-$redraw-$place.log" >/dev/null 2>&1 &
  app_pid=$!
  sleep "$settle"
  local before after
  local ui_before ui_after
  before=$(cpu_ns "$app_pid")
  ui_before=$(ui_ns "$app_pid")
  sleep "$idle_seconds"
  after=$(cpu_ns "$app_pid")
  ui_after=$(ui_ns "$app_pid")
  wait "$app_pid" || true
  app_pid=""
  awk -v d=$((after - before)) -v u=$((ui_after - ui_before)) -v s="$idle_seconds" \
    'BEGIN { printf "%.3f %.3f\n", 100 * d / 1e9 / s, 100 * u / 1e9 / s }'
}

printf '%-10s %18s %18s %8s %12s %14s\n' "idle" "--redraw changes" "--redraw always" "ratio" "to 0.05 %" "UI thread"
for place in home viewer search; do
  read -r ours ours_ui < <(measure changes "$place")
  read -r old _ < <(measure always "$place")
  ratio=$(awk -v a="$ours" -v b="$old" 'BEGIN { if (a > 0) printf "%.1fx", b / a; else print "-" }')
  goal=$(awk -v a="$ours" 'BEGIN { printf "%.2fx", a / 0.05 }')
  printf '%-10s %16s %% %16s %% %8s %12s %12s %%\n' "$place" "$ours" "$old" "$ratio" "$goal" "$ours_ui"
done
