#!/usr/bin/env bash
# Builds Tarvique and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (and
# assertions on) and runs every test under Xvfb. Any report fails the test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/test-addresses.sh
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVIQUE_SANITIZE=ON \
  -DTARVIQUE_BUILD_BENCH=OFF "${TARVIQUE_TEST_ADDRESSES[@]}" >/dev/null
cmake --build build-sanitize -j"$(nproc)"
cd build-sanitize
# The web engine's own Chromium code frees some objects through a base-class size, which
# AddressSanitizer reports as a new/delete size mismatch inside libQt6WebEngineCore; that
# check is off. Leak checking is off: the system's font and GL libraries keep caches
# until exit by design.
export ASAN_OPTIONS="abort_on_error=1:new_delete_type_mismatch=0:detect_leaks=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900
