#!/usr/bin/env bash
# lumora-server beside nginx on the same folder, each pinned to one core, loaded by wrk:
# a 30 KB JPEG, the catalog JSON and a 404, then likes through lumora-server beside raw SQLite
# increments in batches of 100 (bench_server). Not part of ./check.
#   bench/server/against_nginx.sh [BUILD_DIR] [SECONDS]   (ROUNDS=3 runs per figure, the best kept)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
build=$(realpath "${1:-build}")
seconds=${2:-10}
server_core=${SERVER_CORE:-2}
nginx_core=${NGINX_CORE:-3}
load_cores=${LOAD_CORES:-4-7}
port_lumora=18931
port_nginx=18932

work=$(mktemp -d /tmp/lumora-bench-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/lumora-server" seed --root "$work/root" --db "$work/store.sqlite" --pictures 60 >/dev/null 2>&1
jpeg="WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall (1).jpg"
head -c 30000 /dev/urandom > "$work/root/$jpeg"

taskset -c "$server_core" "$build/lumora-server" --root "$work/root" --db "$work/store.sqlite" \
    --listen 127.0.0.1:$port_lumora --threads 1 --max-connections-per-address 0 >/dev/null 2>"$work/lumora.err" &
pids+=($!)

wait_for() {
    for _ in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$1/OtherGames.txt" && return 0
        sleep 0.1
    done
    echo "nothing answers on port $1" >&2
    exit 1
}
wait_for $port_lumora

# nginx serves the same files, and the catalog as the file lumora-server makes.
catalog="WallpaperPhotos/LumoraPhotos/Phone.json"
curl -s "http://127.0.0.1:$port_lumora/$catalog" > "$work/root/$catalog"
have_nginx=0
if command -v nginx >/dev/null || [ -x /usr/sbin/nginx ]; then
    have_nginx=1
    mkdir -p "$work/nginx"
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
    types { image/jpeg jpg; application/json json; text/plain txt; }
    server {
        listen 127.0.0.1:$port_nginx;
        root $work/root;
    }
}
CONF
    taskset -c "$nginx_core" "$(command -v nginx || echo /usr/sbin/nginx)" -c "$work/nginx/nginx.conf" \
        -p "$work/nginx" 2>/dev/null &
    pids+=($!)
    wait_for $port_nginx
fi

rate() {  # URL [wrk arguments...]: requests per second
    local url=$1
    shift
    taskset -c "$load_cores" wrk -t4 -c64 -d"${seconds}s" "$@" "$url" | awk '/Requests\/sec/ { print $2 }'
}

best() {  # the highest of several figures
    tr ' ' '\n' | sort -g | tail -1
}

# The machine may be shared: each figure is the best of ROUNDS runs, the two servers taking turns.
rounds=${ROUNDS:-3}
printf '%-28s %14s %14s %8s\n' "what" "lumora-server" "nginx" "ratio"
for what in "jpeg:/WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall%20(1).jpg" \
            "catalog:/$catalog" \
            "404:/WallpaperPhotos/LumoraPhotos/PhoneSmall/Missing.jpg"; do
    name=${what%%:*}
    path=${what#*:}
    ours_all=""
    theirs_all=""
    for _ in $(seq "$rounds"); do
        ours_all+=" $(rate "http://127.0.0.1:$port_lumora$path")"
        if [ $have_nginx = 1 ]; then
            theirs_all+=" $(rate "http://127.0.0.1:$port_nginx$path")"
        fi
    done
    ours=$(best <<< "$ours_all")
    theirs="-"
    ratio="-"
    if [ $have_nginx = 1 ]; then
        theirs=$(best <<< "$theirs_all")
        ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    fi
    printf '%-28s %14s %14s %8s\n' "$name (requests/s)" "$ours" "$theirs" "$ratio"
    echo "    runs: lumora-server$ours_all; nginx$theirs_all" >&2
done

# Likes: every request one like of picture 1, from 64 connections, to a server of its own on
# LIKE_CORES with as many connection threads.
like_cores=${LIKE_CORES:-2,3}
like_threads=$(awk -F, '{ print NF }' <<< "$like_cores")
port_likes=18933
taskset -c "$like_cores" "$build/lumora-server" --root "$work/root" --db "$work/store.sqlite" \
    --listen 127.0.0.1:$port_likes --threads "$like_threads" --likes-per-minute 0 >/dev/null 2>>"$work/lumora.err" &
pids+=($!)
wait_for $port_likes
cat > "$work/like.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "ID=1&taploadi=Lumorafull"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
before=$(curl -s -d "ID=1&taploadi=Lumorafull" "http://127.0.0.1:$port_likes/Sorgular/ResimDetayliinceleme.php" | cut -d';' -f1)
wrk_out=$(taskset -c "$load_cores" wrk -t4 -c64 -d"${seconds}s" -s "$work/like.lua" \
              "http://127.0.0.1:$port_likes/Sorgular/BegenArt.php")
likes=$(awk '/Requests\/sec/ { print $2 }' <<< "$wrk_out")
sent=$(awk '/requests in/ { print $1 }' <<< "$wrk_out")
after=$(curl -s -d "ID=1&taploadi=Lumorafull" "http://127.0.0.1:$port_likes/Sorgular/ResimDetayliinceleme.php" | cut -d';' -f1)
raw=""
if [ -x "$build/bench/bench_server" ]; then
    raw=$("$build/bench/bench_server" --benchmark_filter=BM_RawSqliteIncrementsInBatchesOf100 \
              --benchmark_format=json 2>/dev/null \
          | python3 -c 'import json,sys; print(round(json.load(sys.stdin)["benchmarks"][0]["items_per_second"]))' \
          || true)
fi
printf '%-28s %14s %14s %8s\n' "likes (per s)" "$likes" "${raw:+raw $raw}" \
    "$( [ -n "$raw" ] && awk -v a="$likes" -v b="$raw" 'BEGIN { printf "%.2f", a / b }' )"
echo "likes sent $sent, count moved by $((after - before)) (threads $like_threads on cores $like_cores)"
