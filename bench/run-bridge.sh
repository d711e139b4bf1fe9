#!/bin/sh
# Command-bridge round trip against the bare engine's script message round trip, in the online
# test world (the pages come from the HTTPS stand-in).
#   bench/run-bridge.sh BUILD_DIR [ROUNDS] [CALLS]
set -eu
build=${1:?usage: bench/run-bridge.sh BUILD_DIR [ROUNDS] [CALLS]}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
exec python3 "$here/../tests/support/netns_run.py" -- \
  "$bin/bridge_round_trip" --rounds "${2:-15}" --calls "${3:-1000}"
