# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Sourced by scripts that need a PostgreSQL of their own for a while (the like-rate benchmark, the
# nginx walk test): a server initialised in a folder, on a free port of 127.0.0.1 with its Unix
# socket in that folder, run as user nobody when we are root (initdb refuses root; the folders
# above DIR must then let others pass: mode 711).
#   local_postgres_start DIR   sets LOCAL_POSTGRES_PORT; returns non-zero when PostgreSQL is missing
#   local_postgres_uri DBNAME  the connection URI of a database (made with local_postgres_createdb)
#   local_postgres_stop DIR
# It brings lumora_server_start along (scripts/lumora-server.sh), for the servers in front of it.
source "$(dirname "${BASH_SOURCE[0]}")/lumora-server.sh"

local_postgres_bin() {
  local bin
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [[ -n "$bin" && -x "$bin/initdb" ]] && echo "$bin"
}

local_postgres_as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}

local_postgres_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

local_postgres_start() {
  local dir="$1" bin
  bin=$(local_postgres_bin) || return 1
  mkdir -p "$dir"
  [[ $(id -u) -eq 0 ]] && chown nobody:nogroup "$dir"
  local_postgres_as_owner "$bin/initdb" -D "$dir/data" -U lumora -A trust -E UTF8 --locale=C --no-sync \
    >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; return 1; }
  # A free port may be taken by another program before PostgreSQL binds it: another one then.
  local _
  for _ in 1 2 3 4 5; do
    LOCAL_POSTGRES_PORT=$(local_postgres_free_port)
    if local_postgres_as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-p $LOCAL_POSTGRES_PORT -k $dir -c listen_addresses=127.0.0.1 -c max_connections=200" start >/dev/null; then
      LOCAL_POSTGRES_BIN="$bin"
      return 0
    fi
    grep -q "could not bind\|Address already in use" "$dir/server.log" || break
  done
  cat "$dir/server.log" >&2
  return 1
}

local_postgres_uri() { echo "postgresql://lumora@127.0.0.1:$LOCAL_POSTGRES_PORT/$1"; }

local_postgres_createdb() {
  "$LOCAL_POSTGRES_BIN/createdb" -h 127.0.0.1 -p "$LOCAL_POSTGRES_PORT" -U lumora "$1"
}

local_postgres_stop() {
  local dir="$1"
  [[ -n "${LOCAL_POSTGRES_BIN:-}" && -d "$dir/data" ]] || return 0
  local_postgres_as_owner "$LOCAL_POSTGRES_BIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
}
