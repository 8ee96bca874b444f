#!/usr/bin/env bash
# Builds Tarvique with its web addresses pointed at 127.0.0.1 and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/test-addresses.sh
cmake -S . -B build-tests -DCMAKE_BUILD_TYPE=Release "${TARVIQUE_TEST_ADDRESSES[@]}" >/dev/null
cmake --build build-tests -j"$(nproc)"
cd build-tests
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 600
