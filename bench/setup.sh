#!/usr/bin/env bash
# What bench_export needs besides the build: Python's xlsxwriter module for its reference.
set -euo pipefail
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
if ! dpkg-query -W -f='${Status}' python3-xlsxwriter 2>/dev/null | grep -q "install ok installed"; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-xlsxwriter >/dev/null
fi
