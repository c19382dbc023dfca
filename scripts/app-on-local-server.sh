#!/usr/bin/env bash
# Starts lumora-server on 127.0.0.1 (a free port) over the sample collection, making the collection
# of 120 pictures first when it is not there yet, waits until /probe answers 204, then runs
#   $LUMORA_BUILD/lumora --server http://127.0.0.1:PORT/ --probe http://127.0.0.1:PORT/probe ARGS...
# and stops the server when the app has quit. Exits with the app's status.
#   LUMORA_BUILD        the build folder (default: build)
#   XDG_DATA_HOME       the collection is $XDG_DATA_HOME/lumora-server (default ~/.local/share)
#   LUMORA_CALLER_DIR   the folder file names in ARGS are taken from (default: the current one)
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
set -euo pipefail
caller="${LUMORA_CALLER_DIR:-$PWD}"
cd "$(dirname "$0")/.."
source scripts/lumora-server.sh
build="$(cd "${LUMORA_BUILD:-build}" 2>/dev/null && pwd || echo "${LUMORA_BUILD:-build}")"
for program in lumora lumora-server; do
  [[ -x "$build/$program" ]] || { echo "app-on-local-server: $build/$program is not built" >&2; exit 1; }
done

data_home="${XDG_DATA_HOME:-}"
[[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
collection="$data_home/lumora-server"
mkdir -p "$collection"
# Made once; the mark is written only after the generator succeeded, so a broken first try is redone.
# A collection made before the pictures kept their 4K originals (marked ".seeded") gets them once:
# the generator keeps every file and row there is and draws only what is missing.
if [[ ! -f "$collection/.seeded-originals" ]]; then
  echo "making the sample collection in $collection"
  "$build/lumora-server" seed --root "$collection/root" --db "$collection/lumora.sqlite" --pictures 120
  touch "$collection/.seeded" "$collection/.seeded-originals"
fi

server_log="$collection/server.log"
: >"$server_log"
"$build/lumora-server" --listen 127.0.0.1:0 --root "$collection/root" --db "$collection/lumora.sqlite" >>"$server_log" 2>&1 &
server_pid=$!
stop_server() {
  if kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# The server picks a free port and names it in its log.
port=$(lumora_server_port "$server_log" "$server_pid") || { echo "lumora-server did not start (log: $server_log)" >&2; exit 1; }

# Ready once /probe answers 204 (asked with bash's own /dev/tcp: no HTTP client needed).
probe_answers() {
  local reply=""
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET /probe HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
  IFS= read -r -t 2 reply <&3 || true
  exec 3<&-
  [[ "$reply" == HTTP/1.?" 204"* ]]
}
ready=0
for _ in $(seq 1 100); do
  if probe_answers 2>/dev/null; then ready=1; break; fi
  sleep 0.1
done
((ready)) || { echo "lumora-server does not answer /probe on port $port; see $server_log" >&2; exit 1; }

url="http://127.0.0.1:$port/"
echo "catalog server on $url"
status=0
# From the caller's folder, so that --screenshot shot.png lands where the user is.
(cd "$caller" && exec "$build/lumora" --server "$url" --probe "${url}probe" "$@") || status=$?
exit "$status"
