#!/bin/sh
# Start-up and memory of the shipped binary against the bare engine, in the offline test world so
# that both stay on the start page.
#   bench/run-startup.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:?usage: bench/run-startup.sh BUILD_DIR [ROUNDS]}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
exec python3 "$here/../tests/support/netns_run.py" --offline -- \
  "$bin/startup_compare" --rounds "$rounds" --settle-ms 2000 \
  "client=$bin/zentrope-desktop" \
  "bare+sandbox=$bin/bare_engine_window,--sandbox" \
  "bare=$bin/bare_engine_window"
