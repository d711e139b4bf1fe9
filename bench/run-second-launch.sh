#!/bin/sh
# A second launch (hand-over to the running instance) against a bare D-Bus call of the same
# method, in the offline test world.
#   bench/run-second-launch.sh BUILD_DIR [ROUNDS]
set -eu
build=${1:?usage: bench/run-second-launch.sh BUILD_DIR [ROUNDS]}
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$build" && pwd)/bin
exec python3 "$here/../tests/support/netns_run.py" --offline -- \
  /usr/bin/python3 "$here/second_launch.py" --bin "$bin" --rounds "${2:-20}"
