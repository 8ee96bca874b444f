#!/usr/bin/env bash
# Builds Tarvique and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTARVIQUE_BUILD_TESTS=OFF -DTARVIQUE_BUILD_BENCH=OFF >/dev/null
cmake --build build --target tarvique -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Tarvique needs a graphical desktop: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  exit 1
fi
exec ./build/src/tarvique "$@"
