#!/usr/bin/env bash
# The house rules that run: every C++ file as .clang-format writes it, and clang-tidy with
# .clang-tidy over the sources, with zero findings. Needs a configured build with its
# generated headers (build-tests, as scripts/test.sh leaves it); exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tests}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "Formatting differs from .clang-format: run  clang-format -i \$(git ls-files '*.cpp' '*.h')" >&2
  exit 1
fi

mapfile -t checked < <(git ls-files 'src/*.cpp')
printf '%s\n' "${checked[@]}" | xargs -P"$(nproc)" -n4 clang-tidy -p "$build" --quiet
echo "lint: clean"
