#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh), checks it with lintian, installs it with apt,
# checks what it installed and that both programs run from there, then removes it and checks
# that nothing of it is left. Needs root or sudo; a tarvique package already installed is
# removed first.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test-package: FAIL: $*" >&2
  exit 1
}
step() { echo "test-package: $*"; }
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
apt_get() { as_root env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }
status_of() { dpkg-query -W -f='${db:Status-Abbrev}' tarvique 2>/dev/null || true; }

# A package left by an earlier run, or installed by hand, goes first: the test installs its own.
if [ -n "$(status_of)" ] && [ "$(status_of)" != "un " ]; then
  step "removing the tarvique package installed before the test"
  apt_get purge -y -qq tarvique >/dev/null
fi

bash scripts/package.sh

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-package/CMakeCache.txt)
[ -n "$version" ] || fail "no project version in build-package/CMakeCache.txt"
arch=$(dpkg --print-architecture)
deb=build-package/tarvique_${version}_${arch}.deb
[ -f "$deb" ] || fail "$deb was not built ($(ls build-package/*.deb 2>/dev/null || echo 'no .deb at all'))"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$deb has version $(dpkg-deb -f "$deb" Version), CMake says $version"

step "lintian $deb"
lintian_status=0
lintian_out=$(lintian --tag-display-limit 0 --display-info "$deb" 2>&1) || lintian_status=$?
[ -z "$lintian_out" ] || printf '%s\n' "$lintian_out"
if grep -q '^E: ' <<<"$lintian_out" || [ "$lintian_status" -ne 0 ]; then
  fail "lintian reports errors on $deb (exit status $lintian_status)"
fi

step "installing $deb"
installed=0
cleanup() {
  if [ "$installed" -eq 1 ] && [ "$(status_of)" = "ii " ]; then
    echo "test-package: removing the package after the failure" >&2
    apt_get remove -y -qq tarvique >/dev/null || true
  fi
}
trap cleanup EXIT
installed=1
apt_get install -y -qq "$PWD/$deb" >/dev/null
[ "$(status_of)" = "ii " ] || fail "tarvique is not installed after apt-get install (status '$(status_of)')"
[ "$(dpkg-query -W -f='${Version}' tarvique)" = "$version" ] || fail "the installed version is not $version"

depends=$(dpkg-query -W -f='${Depends}' tarvique)
step "Depends: $depends"
for needed in fonts-noto-cjk qt6-translations-l10n libqt6core6 libqt6webenginecore6 libuchardet0 libc6; do
  grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done

mapfile -t listed < <(dpkg -L tarvique)
expected=(
  /usr/bin/tarvique
  /usr/bin/tarvique-cli
  /usr/share/applications/example.tarvique.tarvique.desktop
  /usr/share/metainfo/example.tarvique.tarvique.metainfo.xml
  /usr/share/icons/hicolor/48x48/apps/tarvique.png
  /usr/share/icons/hicolor/128x128/apps/tarvique.png
  /usr/share/icons/hicolor/256x256/apps/tarvique.png
  /usr/share/icons/hicolor/scalable/apps/tarvique.svg
  /usr/share/man/man1/tarvique.1.gz
  /usr/share/man/man1/tarvique-cli.1.gz
  /usr/share/man/zh_CN/man1/tarvique.1.gz
  /usr/share/man/zh_CN/man1/tarvique-cli.1.gz
  /usr/share/doc/tarvique/copyright
  /usr/share/doc/tarvique/changelog.gz
)
for path in "${expected[@]}"; do
  printf '%s\n' "${listed[@]}" | grep -qxF "$path" || fail "dpkg -L tarvique does not list $path"
  [ -f "$path" ] || fail "$path is listed but not on disk"
done
files=()
for path in "${listed[@]}"; do
  if [ -f "$path" ] || [ -L "$path" ]; then files+=("$path"); fi
done
for path in "${files[@]}"; do
  case "$path" in
    /usr/bin/*) want=755 ;;
    *) want=644 ;;
  esac
  [ "$(stat -c '%a %U:%G' "$path")" = "$want root:root" ] \
    || fail "$path is $(stat -c '%a %U:%G' "$path"), not $want root:root"
done
for program in /usr/bin/tarvique /usr/bin/tarvique-cli; do
  file -b "$program" | grep -q ', stripped' || fail "$program is not stripped: $(file -b "$program")"
  if ldd "$program" | grep -q 'not found'; then
    fail "$program misses libraries: $(ldd "$program" | grep 'not found')"
  fi
done
for page in /usr/share/man/man1/tarvique.1.gz /usr/share/man/man1/tarvique-cli.1.gz \
  /usr/share/man/zh_CN/man1/tarvique.1.gz /usr/share/man/zh_CN/man1/tarvique-cli.1.gz /usr/share/doc/tarvique/changelog.gz; do
  gzip -t "$page" || fail "$page is not a whole gzip file"
done
# A Chinese reader gets the Chinese pages from man itself.
for program in tarvique tarvique-cli; do
  [ "$(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 man -w "$program")" = "/usr/share/man/zh_CN/man1/$program.1.gz" ] \
    || fail "man -w $program under zh_CN.UTF-8 finds $(LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 man -w "$program" 2>&1)"
done

step "validating the desktop entry and the AppStream metadata"
desktop-file-validate /usr/share/applications/example.tarvique.tarvique.desktop \
  || fail "desktop-file-validate rejects the installed desktop entry"
appstreamcli validate --no-net /usr/share/metainfo/example.tarvique.tarvique.metainfo.xml \
  || fail "appstreamcli rejects the installed metainfo file"
grep -qF "<release version=\"$version\"" /usr/share/metainfo/example.tarvique.tarvique.metainfo.xml \
  || fail "the metainfo file has no release entry for $version"

step "running the installed tarvique-cli"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; cleanup' EXIT
got=$(/usr/bin/tarvique-cli --version)
[ "$got" = "tarvique-cli $version" ] || fail "tarvique-cli --version prints '$got', not 'tarvique-cli $version'"
printf 'a\nb\n' | LC_ALL=C.UTF-8 /usr/bin/tarvique-cli -m x -k - -w 1 >"$scratch/ascii.txt" \
  || fail "tarvique-cli -m x -k - -w 1 exited with $?"
printf 'x a\r\nx b\r\n' >"$scratch/ascii.want"
cmp "$scratch/ascii.txt" "$scratch/ascii.want" \
  || fail "tarvique-cli -m x -k - -w 1 wrote $(od -c "$scratch/ascii.txt" | head -3)"
printf '北京\n上海\n' | LC_ALL=C.UTF-8 /usr/bin/tarvique-cli -m 手机 -k - -w 1-2 -e utf-8 --eol lf >"$scratch/utf8.txt" \
  || fail "tarvique-cli -m 手机 -k - -w 1-2 exited with $?"
printf '手机 北京\n手机 上海\n手机 北京 上海\n' >"$scratch/utf8.want"
cmp "$scratch/utf8.txt" "$scratch/utf8.want" || fail "tarvique-cli -m 手机 -k - -w 1-2 wrote $(cat "$scratch/utf8.txt")"

# The window program: it must come up and keep running under Xvfb (its update check and ad
# panes find no site here, which it takes in its stride) until it is told to stop.
step "starting the installed tarvique under Xvfb"
window_status=0
xvfb-run -a -s "-screen 0 1280x1024x24" timeout 15 /usr/bin/tarvique >"$scratch/window.log" 2>&1 || window_status=$?
[ "$window_status" -eq 124 ] || fail "/usr/bin/tarvique stopped by itself with status $window_status: $(cat "$scratch/window.log")"

step "removing the package"
apt_get remove -y -qq tarvique >/dev/null
status=$(status_of)
[ -z "$status" ] || [ "$status" = "un " ] || fail "tarvique is still known to dpkg after removal (status '$status')"
for path in "${files[@]}"; do
  if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left after removal"; fi
done
[ ! -e /usr/share/doc/tarvique ] || fail "/usr/share/doc/tarvique is left after removal"
installed=0
step "PASS: $deb (${#files[@]} files) installs, runs and removes cleanly"
