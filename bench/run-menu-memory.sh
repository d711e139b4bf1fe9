#!/bin/sh
# Resident memory of the client while a hosted page builds and closes menus, in the online test
# world (the page comes from the HTTPS stand-in).
#   bench/run-menu-memory.sh BUILD_DIR [ROUNDS] [CYCLES] [LOADS]
set -eu
build=${1:?usage: bench/run-menu-memory.sh BUILD_DIR [ROUNDS] [CYCLES] [LOADS]}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
exec python3 "$here/../tests/support/netns_run.py" -- \
  "$bin/page_menu_memory" --rounds "${2:-5}" --cycles "${3:-1000}" --loads "${4:-100}"
