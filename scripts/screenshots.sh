#!/usr/bin/env bash
# Makes the user guide's pictures (docs/images/*.png) anew from the window as it is now: builds
# the window's picture driver (tests/guide_screenshots.cpp), which works one campaign through the
# real window on an X server of 1280×800 under a window manager, saving each step.
#
#   bash scripts/screenshots.sh              # configures and builds build-screenshots
#   bash scripts/screenshots.sh build-tests  # uses a build folder configured already
#
# TARVIQUE_SCREENSHOTS_FILES=DIR keeps the campaign's files there (the keywords' CSV, the Baidu
# sheet, the project 客户A.tvq), for the guide's command-line examples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
# The pictures' own tools: a window manager draws the windows' frames and titles; pngquant (a
# palette of 256 colours, which a window's picture does not tell from the original) and optipng
# make the files small.
missing=()
for p in openbox optipng pngquant; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

build=${1:-build-screenshots}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTARVIQUE_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target guide_screenshots
driver=$(cd "$build" && pwd)/tests/guide_screenshots

out=$PWD/docs/images
mkdir -p "$out"
rm -f "$out"/*.png
ready=$(mktemp -u)
# The driver starts once the window manager is up (openbox runs --startup when it is), and
# the X server, with the window manager, ends with it.
xvfb-run -a -s "-screen 0 1280x800x24" env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 \
  TARVIQUE_SCREENSHOTS="$out" READY="$ready" DRIVER="$driver" \
  bash -c 'openbox --startup "touch $READY" & wm=$!
           while [ ! -e "$READY" ]; do sleep 0.1; done
           rm -f "$READY"
           "$DRIVER" -silent; status=$?
           kill "$wm"
           exit $status'
pngquant --quality 80-100 --speed 1 --strip --ext .png --force "$out"/*.png
optipng -quiet -o2 "$out"/*.png
ls -l "$out"
