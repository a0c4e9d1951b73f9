#!/bin/bash
# Runs a command on a fresh Xvfb server of its own and returns the command's exit status.
# The server picks a free display number itself and reports it once it listens (-displayfd), so
# servers started at the same moment, by this build or another, never take the same display.
# Usage: run_on_xvfb.sh "<server arguments>" command [arguments...]
set -u
server_args=$1
shift
dir=$(mktemp -d) || exit 1
mkfifo "$dir/display" || exit 1
# shellcheck disable=SC2086  # the server arguments are split on purpose
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/server.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# Blocks until the server writes its number, or reads nothing when it fails to start.
read -r number <"$dir/display"
if [ -z "${number:-}" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
