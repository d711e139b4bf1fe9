#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
exec ./build/release/bin/zentrope-desktop "$@"
