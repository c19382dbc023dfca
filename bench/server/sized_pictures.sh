#!/usr/bin/env bash
# Pictures at a size, measured (not part of ./check):
#  1. a cold render of 3840x2160 from a 6000x4000 JPEG: in process (bench_sized render, and
#     vips_thumbnail in the same process), through lumora-server (a size not asked before, the whole
#     request), and the `vips thumbnail` command on the same file to the same size; all on the same
#     core, libvips on one thread;
#  2. a cached answer: lumora-server answering that size again beside nginx serving the same file,
#     each pinned to one core, loaded by wrk;
#  3. the memory of a render beside the original's decoded size (bench_sized).
#   bench/server/sized_pictures.sh [BUILD_DIR] [SECONDS]   (ROUNDS=5 renders, the best and median kept)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-10}
core=${SERVER_CORE:-2}
nginx_core=${NGINX_CORE:-3}
load_cores=${LOAD_CORES:-4-7}
rounds=${ROUNDS:-5}
port_lumora=18941
port_nginx=18942
export VIPS_CONCURRENCY=1

work=$(mktemp -d /tmp/lumora-sized-bench-XXXXXX)
chmod 711 "$work" # nginx's worker runs as nobody below it
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/bench_sized" fixture "$work/photo.jpg"
echo "photo.jpg,Bench,," > "$work/list.csv"
"$build/lumora-server" import --root "$work/root" --db "$work/store.sqlite" --collection Bench \
    --manifest "$work/list.csv" 2>/dev/null

millis() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.1f", (e - s) / 1e6 }'; }
best_and_median() { sort -g | awk '{ v[NR] = $1 } END { printf "best %.1f ms, median %.1f ms", v[1], v[int((NR + 1) / 2)] }'; }

echo "== cold render of 3840x2160 from 6000x4000, one core (cpu $core)"
taskset -c "$core" "$build/bench/bench_sized" render "$work/photo.jpg" 3840x2160 "$rounds"
taskset -c "$core" "$build/bench/bench_sized" thumbnail "$work/photo.jpg" 3840x2160 "$rounds"
# A target much smaller than the original: the JPEG decoder's own 1/4 downscale does most of it.
taskset -c "$core" "$build/bench/bench_sized" render "$work/photo.jpg" 1280x720 "$rounds"
/usr/bin/time -f "vips thumbnail, the whole command: %M KB resident at its peak" taskset -c "$core" \
    vips thumbnail "$work/photo.jpg" "$work/vips.jpg[Q=90,strip]" 3840 --height 2160 --crop centre --size down --no-rotate

vips_times=$(for _ in $(seq "$rounds"); do
    start=$(date +%s%N)
    taskset -c "$core" vips thumbnail "$work/photo.jpg" "$work/vips.jpg[Q=90,strip]" 3840 --height 2160 \
        --crop centre --size down --no-rotate
    millis "$start" "$(date +%s%N)"; echo
done)
echo "vips thumbnail (the command, start included): $(best_and_median <<< "$vips_times")"

taskset -c "$core" "$build/lumora-server" --root "$work/root" --db "$work/store.sqlite" \
    --listen 127.0.0.1:$port_lumora --threads 1 --render-threads 1 >/dev/null 2>"$work/lumora.err" &
pids+=($!)
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port_lumora/probe" && break; sleep 0.1; done
# Sizes never asked before, each a whole render: 3840x2160 and its neighbours one pixel narrower.
server_times=$(for i in $(seq 0 $((rounds - 1))); do
    curl -s -o /dev/null -w '%{time_total}\n' \
        "http://127.0.0.1:$port_lumora/WallpaperPhotos/BenchPhotos/Fit/$((3840 - i))x2160/1.jpg" \
        | awk '{ printf "%.1f\n", $1 * 1000 }'
done)
echo "lumora-server, a size not asked before (the whole request): $(best_and_median <<< "$server_times")"
ours_best=$(sort -g <<< "$server_times" | head -1)
vips_best=$(sort -g <<< "$vips_times" | head -1)
awk -v a="$ours_best" -v b="$vips_best" 'BEGIN { printf "ratio lumora-server / vips thumbnail (best): %.2f (goal: at most 1.20)\n", a / b }'

echo "== a cached answer beside nginx serving the same file (wrk -t4 -c64, ${seconds}s, best of 3)"
mkdir -p "$work/nginx/www"
cat > "$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
    access_log /dev/null;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    keepalive_requests 1000000;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    types { image/jpeg jpg; }
    server { listen 127.0.0.1:$port_nginx; root $work/nginx/www; etag on; }
}
CONF
chmod -R a+rX "$work/nginx"
taskset -c "$nginx_core" "$(command -v nginx || echo /usr/sbin/nginx)" -c "$work/nginx/nginx.conf" -p "$work/nginx" 2>/dev/null &
pids+=($!)
rate() { taskset -c "$load_cores" wrk -t4 -c64 -d"${seconds}s" "$1" | awk '/Requests\/sec/ { print $2 }'; }
for size in 3840x2160 640x360; do
    sized="/WallpaperPhotos/BenchPhotos/Fit/$size/1.jpg"
    etag=$(curl -s -D - -o "$work/served.jpg" "http://127.0.0.1:$port_lumora$sized" | tr -d '\r' \
               | awk -F'"' 'tolower($1) ~ /^etag/ { print $2 }')
    cp "$work/root/.sized/$etag.jpg" "$work/nginx/www/$size.jpg"
    chmod a+r "$work/nginx/www/$size.jpg"
    for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port_nginx/$size.jpg" && break; sleep 0.1; done
    for url in "http://127.0.0.1:$port_nginx/$size.jpg" "http://127.0.0.1:$port_lumora$sized"; do
        answer=$(curl -s -o "$work/check.jpg" -w '%{http_code}' "$url")
        [[ "$answer" == 200 ]] && cmp -s "$work/check.jpg" "$work/served.jpg" \
            || { echo "$url answers $answer, not the file" >&2; exit 1; }
    done
    ours_all="" theirs_all=""
    for _ in 1 2 3; do
        ours_all+=" $(rate "http://127.0.0.1:$port_lumora$sized")"
        theirs_all+=" $(rate "http://127.0.0.1:$port_nginx/$size.jpg")"
    done
    ours=$(tr ' ' '\n' <<< "$ours_all" | sort -g | tail -1)
    theirs=$(tr ' ' '\n' <<< "$theirs_all" | sort -g | tail -1)
    echo "    runs: lumora-server$ours_all; nginx$theirs_all"
    awk -v a="$ours" -v b="$theirs" -v n="$(stat -c %s "$work/served.jpg")" -v s="$size" \
        'BEGIN { printf "cached %s (%d bytes): lumora-server %s/s, nginx %s/s, ratio %.2f (goal: at least 1.00)\n", s, n, a, b, a / b }'
done
