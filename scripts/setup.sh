#!/usr/bin/env bash
# Installs what Tarvique needs to build, run, test and package on Debian 12. Quick when all is there.
set -euo pipefail

packages=(
  build-essential cmake clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  qt6-webengine-dev libqt6opengl6-dev
  fonts-noto-cjk fonts-liberation2
  libxlsxwriter-dev libquazip1-qt6-dev
  libminizip-dev pkgconf
  libuchardet-dev libicu-dev
  xvfb xauth locales python3 xdg-utils
  libxcb1-dev
  dpkg-dev file desktop-file-utils appstream lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Locales the export tests write in (GBK and GB18030 code sets, zh_CN, de_DE, en_US dates).
wanted_locales=("zh_CN.UTF-8 UTF-8" "zh_CN.GBK GBK" "zh_CN.GB18030 GB18030" "de_DE.UTF-8 UTF-8" "en_US.UTF-8 UTF-8")
have=$(locale -a 2>/dev/null | tr 'A-Z' 'a-z' | tr -d '-')
regen=0
for entry in "${wanted_locales[@]}"; do
  name=${entry%% *}
  key=$(echo "$name" | tr 'A-Z' 'a-z' | tr -d '-')
  if ! grep -qx "$key" <<<"$have"; then
    grep -qxF "$entry" /etc/locale.gen 2>/dev/null || echo "$entry" | as_root tee -a /etc/locale.gen >/dev/null
    regen=1
  fi
done
if [ $regen -eq 1 ]; then
  as_root locale-gen >/dev/null
fi
