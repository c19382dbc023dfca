#!/usr/bin/env bash
# Soak: the app, headless with sound on, scripted round after round through every section, the
# viewer, likes and searches, against a real lumora-server on 127.0.0.1 while another client keeps
# liking pictures. Every SAMPLE seconds it prints the app's resident memory, its open descriptors
# and the textures the scene shows; at the end it says whether they stayed flat.
#   bench/scripts/soak.sh [MINUTES [SAMPLE_SECONDS]]     defaults: 30 minutes, a sample a minute
#   LUMORA_BUILD   the build folder with lumora and lumora-server (default: build)
# Not part of ./check: it takes as long as it is asked to.
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lumora-server.sh
minutes=${1:-30}
sample=${2:-60}
build=${LUMORA_BUILD:-build}
for program in lumora lumora-server; do
  [[ -x "$build/$program" ]] || { echo "soak: $build/$program is not built" >&2; exit 1; }
done
command -v curl >/dev/null || { echo "soak: needs curl for the other client" >&2; exit 1; }

work=$(mktemp -d /tmp/lumora-soak-XXXXXX)
server_pid="" app_pid="" liker_pid=""
finish() {
  for pid in $liker_pid $app_pid $server_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

"$build/lumora-server" seed --root "$work/root" --db "$work/store.sqlite" --pictures 120 >/dev/null
"$build/lumora-server" --listen 127.0.0.1:0 --root "$work/root" --db "$work/store.sqlite" >"$work/server.log" 2>&1 &
server_pid=$!
port=$(lumora_server_port "$work/server.log" "$server_pid") || { echo "soak: the server did not start" >&2; exit 1; }
url="http://127.0.0.1:$port"

# One round takes about 20 s of the app's clock; enough rounds for the time asked.
round() {
  cat <<ROUND
tap PopularButton
wait 2
tap RandomButton
wait 2
tap CategoryButton
wait 2
tap LikedButton
wait 1.5
tap HomeButton
wait 2
tap 120
wait 2
tap begeniButton
wait 1
drag ResimDetayMenu -300 0
wait 1.5
key back
wait 1
tap GirilenVeri
type sea
key enter
wait 2
tap SearchCancelButton
wait 1
dump $work/tree.txt
ROUND
}
{
  echo "wait-log WallpaperPhotos"
  echo "wait 3"
  for _ in $(seq 1 $(( minutes * 3 + 1 ))); do round; done
} >"$work/soak.script"

SDL_AUDIODRIVER=dummy "$build/lumora" --headless --server "$url/" --probe "$url/probe" \
  --data-dir "$work/data" --cache-dir "$work/cache" --quit-after $(( minutes * 60 )) \
  --script "$work/soak.script" >"$work/app.log" 2>&1 &
app_pid=$!

# Another client liking and unliking pictures all the while.
(
  while true; do
    id=$(( RANDOM % 120 + 1 ))
    curl -s -o /dev/null --data "ID=$id&taploadi=Lumorafull" "$url/Sorgular/BegenArt.php" || true
    curl -s -o /dev/null --data "ID=$(( RANDOM % 120 + 1 ))&taploadi=Lumorafull" "$url/Sorgular/BegenAzal.php" || true
    sleep 0.2
  done
) &
liker_pid=$!

printf '%8s %10s %8s %10s\n' minute rss_mib fds textures
rows=()
end=$(( SECONDS + minutes * 60 ))
while (( SECONDS < end )) && kill -0 "$app_pid" 2>/dev/null; do
  sleep "$sample"
  kill -0 "$app_pid" 2>/dev/null || break
  rss=$(awk '/^VmRSS:/ { printf "%d", $2 / 1024 }' "/proc/$app_pid/status")
  fds=$(ls "/proc/$app_pid/fd" | wc -l)
  textures=$(grep -c ' texture=' "$work/tree.txt" 2>/dev/null || echo 0)
  minute=$(awk -v s="$SECONDS" 'BEGIN { printf "%.1f", s / 60 }')
  printf '%8s %10s %8s %10s\n' "$minute" "$rss" "$fds" "$textures"
  rows+=("$rss $fds")
done
status=0
wait "$app_pid" || status=$?
app_pid=""
echo "app exit status: $status (0 is a normal end; see the log below otherwise)"
((status == 0)) || tail -n 20 "$work/app.log"

# Flat: from the second sample on (the first minutes fill the caches), memory grows by at most a
# fifth and the descriptors by at most four.
if (( ${#rows[@]} >= 3 )); then
  read -r rss0 fds0 <<<"${rows[1]}"
  read -r rss1 fds1 <<<"${rows[-1]}"
  if (( rss1 <= rss0 + rss0 / 5 && fds1 <= fds0 + 4 )); then
    echo "flat: memory $rss0 -> $rss1 MiB, descriptors $fds0 -> $fds1"
  else
    echo "NOT flat: memory $rss0 -> $rss1 MiB, descriptors $fds0 -> $fds1"
    status=1
  fi
fi
exit "$status"
