#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests the debug build and the
# AddressSanitizer/UndefinedBehaviorSanitizer build. Every test brings up what it needs itself
# (its own namespaces, X server, window manager, session bus and HTTPS stand-in), so no display is
# needed. Run as root: the tests make network and mount namespaces.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
# Every integration and end-to-end test brings up its own X server, window manager and web engine
# processes; half the cores keeps their timing honest on a loaded machine. A test world starts
# once its parts say they are ready, so a failing test is a fault: none is run a second time.
ui_jobs=$(( $(nproc) / 2 ))
[ "$ui_jobs" -lt 2 ] && ui_jobs=2
[ "$ui_jobs" -gt 6 ] && ui_jobs=6

cmake --preset debug
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$jobs" -L unit
ctest --preset debug -j "$ui_jobs" -LE unit

cmake --preset asan-ubsan
cmake --build --preset asan-ubsan -j "$(nproc)"
# The toolkit and the web engine keep caches alive until exit by design, so leak checking is on
# for the unit tests only; address and undefined-behaviour errors fail every test.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan-ubsan -j "$jobs" -L unit
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset asan-ubsan -j "$ui_jobs" -LE unit
