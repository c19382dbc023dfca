# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that run a lumora-server of their own (the deploy tests, the benchmarks,
# the app against a local server, the package test): the server picks a free port and names it
# in one line of standard error, "lumora-server: listening on 127.0.0.1 port N".
#   lumora_server_port LOG PID          prints N once LOG names it; fails, showing LOG, when the
#                                       process PID ends first (or after two minutes, for one that hangs)
#   lumora_server_start BUILD LOG ARGS  runs BUILD/lumora-server --listen 127.0.0.1:0 ARGS, standard
#                                       error to LOG and the access log to $LUMORA_SERVER_STDOUT
#                                       (default /dev/null); sets LUMORA_SERVER_PORT and adds the
#                                       process to LUMORA_SERVER_PIDS (call it in this shell, not
#                                       in $(...), so both stay set)

lumora_server_port() {
  local log="$1" pid="$2" port="" waited=0
  # A loaded machine may take a while to open the store: the wait lasts as long as the process.
  while ((waited < 1200)); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1 port \([0-9]\{1,5\}\).*/\1/p' "$log" 2>/dev/null | head -n 1)
    [[ -n "$port" ]] && { echo "$port"; return 0; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
    waited=$((waited + 1))
  done
  cat "$log" >&2
  return 1
}

lumora_server_start() {
  local build="$1" log="$2"
  shift 2
  "$build/lumora-server" --listen 127.0.0.1:0 "$@" >"${LUMORA_SERVER_STDOUT:-/dev/null}" 2>"$log" &
  local pid=$!
  LUMORA_SERVER_PIDS+=("$pid")
  LUMORA_SERVER_PORT=$(lumora_server_port "$log" "$pid")
}
