#!/usr/bin/env bash
# Builds the Debian package build-package/tarvique_<version>_<arch>.deb: a Release build with
# the default web addresses, without tests or benchmarks, with Debian's hardening flags.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Debian's flags with all its hardening (bind-now too), less -g and -O2: the package is
# stripped, and Release builds with -O3.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags=()
for flag in $(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS); do
  case "$flag" in -g|-O2) ;; *) cxxflags+=("$flag") ;; esac
done

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTARVIQUE_BUILD_TESTS=OFF -DTARVIQUE_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=${cxxflags[*]}" "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build-package -j"$(nproc)"
rm -f build-package/tarvique_*.deb
(cd build-package && cpack -G DEB)
deb=$(ls build-package/tarvique_*.deb)
echo "Built $deb"
