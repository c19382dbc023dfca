#!/usr/bin/env bash
# Viewer walk: the app, headless, opens a picture and pages through PICTURES pictures one after
# another in the viewer (each one's full size downloaded and shown), against a real lumora-server on
# 127.0.0.1. Prints the app's resident memory after the first 10 pictures and at the end, the growth,
# and its ratio to the goal of at most 20 MiB.
#   bench/scripts/viewer-walk.sh [PICTURES]     default: 1000
#   LUMORA_BUILD   the build folder with lumora and lumora-server (default: build)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lumora-server.sh
pictures=${1:-1000}
build=${LUMORA_BUILD:-build}
for program in lumora lumora-server; do
  [[ -x "$build/$program" ]] || { echo "viewer-walk: $build/$program is not built" >&2; exit 1; }
done

work=$(mktemp -d /tmp/lumora-walk-XXXXXX)
server_pid="" app_pid=""
finish() {
  for pid in $app_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

"$build/lumora-server" seed --root "$work/root" --db "$work/store.sqlite" --pictures "$((pictures + 20))" >/dev/null
"$build/lumora-server" --listen 127.0.0.1:0 --root "$work/root" --db "$work/store.sqlite" >"$work/server.log" 2>&1 &
server_pid=$!
port=$(lumora_server_port "$work/server.log" "$server_pid") || { echo "viewer-walk: the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port"

# The highest picture is the first tile; each swipe pages to the next one.
page() { echo "drag ResimDetayMenu -300 0"; echo "wait 0.6"; }
{
  echo "wait-log WallpaperPhotos"
  echo "wait 3"
  echo "tap $((pictures + 20))"
  echo "wait 1"
  for _ in $(seq 1 9); do page; done
  echo "dump $work/after-10.txt"
  echo "wait 2"
  for _ in $(seq 11 "$pictures"); do page; done
  echo "dump $work/after-all.txt"
  echo "wait 2"
  echo "dump $work/settled.txt"
  echo "wait 1"
} >"$work/walk.script"

SDL_AUDIODRIVER=dummy "$build/lumora" --headless --server "$url/" --probe "$url/probe" \
  --data-dir "$work/data" --cache-dir "$work/cache" --script "$work/walk.script" >"$work/app.log" 2>&1 &
app_pid=$!

rss_of() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$app_pid/status"; }
wait_for() {
  while [[ ! -e "$1" ]]; do
    kill -0 "$app_pid" 2>/dev/null || { echo "viewer-walk: the app ended early" >&2; tail -n 20 "$work/app.log" >&2; exit 1; }
    sleep 0.2
  done
}
wait_for "$work/after-10.txt"
sleep 1.5
first=$(rss_of)
wait_for "$work/settled.txt"
last=$(rss_of)
shown=$(grep -c 'SelecetZoomImage.* texture=' "$work/settled.txt" || true)
wait "$app_pid" || true
app_pid=""
awk -v a="$first" -v b="$last" -v n="$pictures" -v s="$shown" 'BEGIN {
  printf "resident memory after 10 pictures: %.1f MiB, after %d: %.1f MiB (viewer shows a picture: %s)\n", a, n, b, s ? "yes" : "no"
  printf "growth: %+.1f MiB, %.3f MiB a picture; against the goal of 20 MiB: %.2fx\n", b - a, (b - a) / (n - 10), (b - a) / 20
}'
