#!/usr/bin/env bash
# Likes per second that lumora-server takes: one process on SQLite, then 1, 2 and 4 processes on
# one PostgreSQL (a server of its own in a temporary folder), 64 keep-alive clients in all spread
# evenly over the processes, all liking the same picture (the worst case: one row, one set version),
# PostgreSQL with synchronous_commit on (the default) and off.
#   bench/server/like-rate.sh [BUILD_DIR] [SECONDS_PER_RUN]   (defaults: build, 5)
# Needs wrk; PostgreSQL runs are left out, with a note, where PostgreSQL is not installed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
seconds="${2:-5}"
source scripts/local-postgres.sh
command -v wrk >/dev/null || { echo "like-rate: wrk is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/lumora-like-rate-XXXXXX)
chmod 711 "$work"  # PostgreSQL runs as nobody below it
LUMORA_SERVER_PIDS=()
cleanup() {
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  local_postgres_stop "$work/pg"
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/like.lua" <<'LUA'
wrk.method = "POST"
wrk.body = "ID=2&taploadi=Lumorafull"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

# Runs wrk against every port at once, 64 connections split over them; prints the summed rate.
storm() {
  local per=$((64 / $#)) port i=0
  for port in "$@"; do
    wrk -t 2 -c "$per" -d "${seconds}s" -s "$work/like.lua" "http://127.0.0.1:$port/Sorgular/BegenArt.php" \
      >"$work/wrk.$i" 2>&1 &
    i=$((i + 1))
  done
  wait $(jobs -p | tail -n "$#")
  cat "$work"/wrk.* | awk '/Requests\/sec/ { sum += $2 } /Non-2xx/ { bad += $NF } END { printf "%.0f", sum; if (bad) printf " (%d not 2xx)", bad }'
  rm -f "$work"/wrk.*
}

stop_servers() {
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${LUMORA_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  LUMORA_SERVER_PIDS=()
}

"$build/lumora-server" seed --root "$work/root" --db "$work/store.sqlite" --pictures 4 >/dev/null 2>&1
printf '%-34s %s\n' "store, processes" "likes/s (64 clients, ${seconds} s)"
lumora_server_start "$build" "$work/sqlite.log" --root "$work/root" --db "$work/store.sqlite" --threads 2
printf '%-34s %s\n' "SQLite, 1 process" "$(storm "$LUMORA_SERVER_PORT")"
stop_servers

if ! local_postgres_start "$work/pg"; then
  echo "PostgreSQL is not installed: its runs are left out (scripts/deps.sh installs it)"
  exit 0
fi
local_postgres_createdb bench
db=$(local_postgres_uri bench)
"$build/lumora-server" seed --root "$work/root" --db "$db" --pictures 4 >/dev/null 2>&1
# Each like waits for its commit to reach the disk; with synchronous_commit off (what SQLite's
# synchronous=NORMAL compares to) a machine crash may lose the last moment of likes, never more.
for commit in on off; do
  "$LOCAL_POSTGRES_BIN/psql" -q -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora -d bench \
    -c "ALTER DATABASE bench SET synchronous_commit = $commit"
  for processes in 1 2 4; do
    ports=()
    for i in $(seq 1 "$processes"); do
      lumora_server_start "$build" "$work/pg-$i.log" --root "$work/root" --db "$db" --threads 2
      ports+=("$LUMORA_SERVER_PORT")
    done
    printf '%-34s %s\n' "PostgreSQL sync=$commit, $processes proc." "$(storm "${ports[@]}")"
    stop_servers
  done
done
