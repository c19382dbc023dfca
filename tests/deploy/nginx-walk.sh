#!/usr/bin/env bash
# The deployment shape on loopback: nginx with the site of deploy/nginx in front of two
# lumora-server processes on one PostgreSQL, all on 127.0.0.1, and the app walking through it.
# Checks that the pictures came from nginx's disk, the catalogs and the like from the processes,
# and that the like reached the database.
#   tests/deploy/nginx-walk.sh BUILD_DIR
# Exits 77 (skipped, said loudly) when nginx or PostgreSQL is missing, but fails when $CI is "true".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$source/build}" && pwd)"
source "$source/scripts/local-postgres.sh"

skip() {
  echo "*** nginx walk SKIPPED: $1 ***" >&2
  [[ "${CI:-}" == "true" ]] && { echo "nginx walk: needed on CI" >&2; exit 1; }
  exit 77
}
fail() { echo "nginx walk: $*" >&2; exit 1; }

nginx=$(command -v nginx || echo /usr/sbin/nginx)
[[ -x "$nginx" ]] || skip "nginx is not installed (scripts/deps.sh installs it)"
local_postgres_bin >/dev/null || skip "PostgreSQL is not installed (scripts/deps.sh installs it)"

work=$(mktemp -d /tmp/lumora-nginx-walk-XXXXXX)
chmod 711 "$work"  # PostgreSQL and nginx's workers run as nobody below it
LUMORA_SERVER_PIDS=()
nginx_pid=""
cleanup() {
  [[ -n "$nginx_pid" ]] && { kill -TERM "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; }
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  local_postgres_stop "$work/pg"
  if [[ "${KEEP_WALK:-}" == 1 ]]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

local_postgres_start "$work/pg" || fail "PostgreSQL does not start"
local_postgres_createdb lumora
db=$(local_postgres_uri lumora)
"$build/lumora-server" seed --root "$work/root" --db "$db" --pictures 6 >"$work/seed.log" 2>&1 \
  || { cat "$work/seed.log" >&2; fail "seed failed"; }
chmod -R a+rX "$work/root"

ports=()
for i in 1 2; do
  lumora_server_start "$build" "$work/server-$i.log" --root "$work/root" --db "$db" --threads 2 \
    || fail "lumora-server $i does not start"
  ports+=("$LUMORA_SERVER_PORT")
done

# The site as deploy/ ships it, with this run's ports and folder, inside a minimal nginx.conf
# whose pid, logs and temporary files stay in the work folder.
front=$(local_postgres_free_port)
mkdir -p "$work/nginx/logs" "$work/nginx/tmp"
sed -e "s/127\.0\.0\.1:8787/127.0.0.1:${ports[0]}/" -e "s/127\.0\.0\.1:8788/127.0.0.1:${ports[1]}/" \
    -e "s|/srv/lumora/root|$work/root|" -e "s/listen 80;/listen 127.0.0.1:$front;/" \
    -e "s|/var/cache/nginx/lumora-sized|$work/nginx/sized|" \
    "$source/deploy/nginx/lumora.conf" >"$work/nginx/lumora.conf"
cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process on;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    log_format walk '\$request_method \$uri \$status \$upstream_addr';
    access_log $work/nginx/logs/access.log walk;
    client_body_temp_path $work/nginx/tmp/body;
    proxy_temp_path $work/nginx/tmp/proxy;
    fastcgi_temp_path $work/nginx/tmp/fastcgi;
    uwsgi_temp_path $work/nginx/tmp/uwsgi;
    scgi_temp_path $work/nginx/tmp/scgi;
    include $work/nginx/lumora.conf;
}
CONF
"$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -t >/dev/null 2>&1 \
  || { "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -t; fail "the site does not load"; }
"$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>>"$work/nginx/logs/error.log" &
nginx_pid=$!
url="http://127.0.0.1:$front/"
for _ in $(seq 1 100); do
  [[ "$(curl -s -o /dev/null -w '%{http_code}' "${url}probe" || true)" == 204 ]] && break
  sleep 0.1
done
[[ "$(curl -s -o /dev/null -w '%{http_code}' "${url}probe")" == 204 ]] || fail "nginx does not pass /probe on"

likes() {
  "$LOCAL_POSTGRES_BIN/psql" -qtA -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora -d lumora \
    -c "SELECT COALESCE(SUM(likes), 0) FROM pictures"
}
before=$(likes)

mkdir -p "$work/app"
(cd "$work/app" && SDL_AUDIODRIVER=dummy "$build/lumora" --headless --server "$url" --probe "${url}probe" \
  --data-dir "$work/app/data" --cache-dir "$work/app/cache" --log-file "$work/app/lumora.log" \
  --script "$here/nginx-walk.script" >"$work/app/out.log" 2>&1) \
  || { tail -n 30 "$work/app/out.log" >&2; fail "the walk failed"; }

after=$(likes)
[[ "$after" -eq $((before + 1)) ]] || fail "the like did not reach the database ($before, then $after)"
log="$work/nginx/logs/access.log"
grep -qE '^GET /WallpaperPhotos/LumoraPhotos/Phone\.json 200 127\.0\.0\.1:' "$log" \
  || fail "no catalog from a server process: $(cat "$log")"
grep -qE '^GET /WallpaperPhotos/LumoraPhotos/PhoneSmall/LumoraFullSmall \([0-9]+\)\.jpg 200 -$' "$log" \
  || fail "no thumbnail from nginx's disk: $(cat "$log")"
grep -qE '^POST /Sorgular/BegenArt\.php 200 127\.0\.0\.1:' "$log" || fail "no like through nginx: $(cat "$log")"
# Both processes serve: the catalog asked of each gives the same tag.
tags=$(for port in "${ports[@]}"; do
  curl -s -D - -o /dev/null "http://127.0.0.1:$port/WallpaperPhotos/LumoraPhotos/Phone.json" | tr -d '\r' | grep -i '^etag'
done | sort -u | wc -l)
[[ "$tags" -eq 1 ]] || fail "the processes disagree on the catalog tag"
# A picture at a size: rendered by a process once, then answered from nginx's cache; the same
# tag from either process.
sized="WallpaperPhotos/LumoraPhotos/Fit/2560x1440/3.jpg"
status_of() { curl -s -o /dev/null -D - "${url}$sized" | tr -d '\r' | grep -i "^$1:" | cut -d' ' -f2; }
[[ "$(status_of x-cache-status)" == MISS ]] || fail "the first sized picture was not rendered"
[[ "$(status_of x-cache-status)" == HIT ]] || fail "the second sized picture was not kept by nginx"
[[ "$(status_of x-lumora-served-size)" == 2560x1440 ]] || fail "the sized picture has the wrong size"
tags=$(for port in "${ports[@]}"; do
  curl -s -D - -o /dev/null "http://127.0.0.1:$port/$sized" | tr -d '\r' | grep -i '^etag'
done | sort -u | wc -l)
[[ "$tags" -eq 1 ]] || fail "the processes disagree on the sized picture's tag"
[[ -n "${WALK_SCREENSHOTS:-}" ]] && cp "$work"/app/*.png "$WALK_SCREENSHOTS"/
echo "nginx walk: passed (likes $before -> $after)"
