# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Sourced by the deploy tests: deploy/'s nginx site on loopback in front of lumora-server
# processes, in a work folder of the caller's ($work, mode 711), with its own PostgreSQL.
#   site_database                    starts PostgreSQL, seeds a collection of 6 pictures; sets $db
#   site_processes N [FLAGS...]      starts N processes (stopping those before); sets ports=()
#   site_nginx                       writes the site for those ports and (re)starts nginx; sets
#                                    $front (HTTP), $front_tls (HTTPS), $cert (the CA to trust)
#   site_cleanup                     stops all of it (the caller's EXIT trap)
# The site is deploy/nginx as shipped, with only its ports, folders and certificate paths put in.
source "$source/scripts/local-postgres.sh"
LUMORA_SERVER_PIDS=()
nginx_pid=""
nginx=$(command -v nginx || echo /usr/sbin/nginx)

site_skip() {
  echo "*** ${site_name:-deploy test} SKIPPED: $1 ***" >&2
  [[ "${CI:-}" == "true" ]] && { echo "${site_name:-deploy test}: needed on CI" >&2; exit 1; }
  exit 77
}
site_fail() { echo "${site_name:-deploy test}: $*" >&2; exit 1; }

site_requirements() {
  [[ -x "$nginx" ]] || site_skip "nginx is not installed (scripts/deps.sh installs it)"
  local_postgres_bin >/dev/null || site_skip "PostgreSQL is not installed (scripts/deps.sh installs it)"
  command -v openssl >/dev/null || site_skip "openssl is not installed"
}

site_stop_processes() {
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  LUMORA_SERVER_PIDS=()
}

site_cleanup() {
  [[ -n "$nginx_pid" ]] && { kill -TERM "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; }
  site_stop_processes
  local_postgres_stop "$work/pg"
  if [[ "${KEEP_WALK:-}" == 1 ]]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}

site_database() {
  local_postgres_start "$work/pg" || site_fail "PostgreSQL does not start"
  local_postgres_createdb lumora
  db=$(local_postgres_uri lumora)
  "$build/lumora-server" seed --root "$work/root" --db "$db" --pictures 6 >"$work/seed.log" 2>&1 \
    || { cat "$work/seed.log" >&2; site_fail "seed failed"; }
  chmod -R a+rX "$work/root"
  echo "walk-token" >"$work/token"
}

site_sql() {
  "$LOCAL_POSTGRES_BIN/psql" -qtA -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora -d lumora -c "$1"
}

site_processes() {
  local count="$1" i
  shift
  site_stop_processes
  ports=()
  for i in $(seq 1 "$count"); do
    LUMORA_SERVER_STDOUT="$work/access-$i.log" lumora_server_start "$build" "$work/server-$i.log" --root "$work/root" \
      --db "$db" --threads 2 --trusted-proxy 127.0.0.1 --maintainer-token-file "$work/token" "$@" \
      || site_fail "lumora-server $i does not start"
    ports+=("$LUMORA_SERVER_PORT")
  done
}

site_nginx() {
  mkdir -p "$work/nginx/logs" "$work/nginx/tmp" "$work/nginx/cache" "$work/tls"
  if [[ ! -f "$work/tls/fullchain.pem" ]]; then
    openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=127.0.0.1" \
      -addext "subjectAltName=IP:127.0.0.1,IP:::1" \
      -keyout "$work/tls/privkey.pem" -out "$work/tls/fullchain.pem" >/dev/null 2>&1 || site_fail "openssl cannot make a certificate"
    chmod 644 "$work/tls/privkey.pem"
    front=$(local_postgres_free_port)
    front_tls=$(local_postgres_free_port)
  fi
  # Free ports may be taken by another program before nginx binds them: other ones then.
  local attempt
  for attempt in 1 2 3 4 5; do
    site_nginx_start && return 0
    grep -q "Address already in use" "$work/nginx/logs/error.log" || break
    front=$(local_postgres_free_port)
    front_tls=$(local_postgres_free_port)
  done
  site_fail "nginx does not pass /probe on: $(cat "$work/nginx/logs/error.log")"
}

site_nginx_start() {
  cert="$work/tls/fullchain.pem"
  local upstream="" port
  for port in "${ports[@]}"; do upstream+="    server 127.0.0.1:$port;\\n"; done
  sed -e "/server 127\.0\.0\.1:8788;/d" -e "s/    server 127\.0\.0\.1:8787;/$upstream/" \
      -e "s|/etc/nginx/snippets/lumora-locations.conf|$work/nginx/lumora-locations.conf|" \
      -e "s|/var/cache/nginx/lumora|$work/nginx/cache|" -e "s|/etc/lumora/tls|$work/tls|" \
      -e "s/listen 80;/listen 127.0.0.1:$front;/" -e "s/listen \[::\]:80;/listen [::1]:$front;/" \
      -e "s/listen 443 ssl;/listen 127.0.0.1:$front_tls ssl;/" -e "s/listen \[::\]:443 ssl;/listen [::1]:$front_tls ssl;/" \
      "$source/deploy/nginx/lumora.conf" >"$work/nginx/lumora.conf"
  sed -e "s|/srv/lumora/root|$work/root|" "$source/deploy/nginx/lumora-locations.conf" >"$work/nginx/lumora-locations.conf"
  cat >"$work/nginx/nginx.conf" <<CONF
daemon off;
master_process on;
worker_processes 1;
worker_rlimit_nofile 8192;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log warn;
events { worker_connections 4096; }
http {
    include /etc/nginx/mime.types;
    log_format walk '\$request_method \$uri \$status \$upstream_addr \$upstream_cache_status';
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
    || { "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -t; site_fail "the site does not load"; }
  if [[ -n "$nginx_pid" ]]; then
    kill -TERM "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
  fi
  : >"$work/nginx/logs/error.log"
  "$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" 2>>"$work/nginx/logs/error.log" &
  nginx_pid=$!
  # Until it passes /probe on or ends; two minutes at the most for one that hangs.
  local waited=0
  while ((waited < 1200)); do
    [[ "$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$front/probe" || true)" == 204 ]] && return 0
    kill -0 "$nginx_pid" 2>/dev/null || break
    sleep 0.1
    waited=$((waited + 1))
  done
  wait "$nginx_pid" 2>/dev/null || true
  nginx_pid=""
  return 1
}

# Every process answers the catalog under the same tag.
site_tags_agree() {
  local tags port
  tags=$(for port in "${ports[@]}"; do
    curl -s -D - -o /dev/null "http://127.0.0.1:$port/WallpaperPhotos/LumoraPhotos/Phone.json" | tr -d '\r' | grep -i '^etag'
  done | sort -u | wc -l)
  [[ "$tags" -eq 1 ]] || site_fail "the processes disagree on the catalog tag"
}
