#!/usr/bin/env bash
# Installs what the build and the tests need; quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

debian_packages=(
  build-essential cmake pkg-config ccache git
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libgit2-dev zlib1g-dev libbrotli-dev libsecret-1-dev
  nlohmann-json3-dev rapidjson-dev libsimdjson-dev libutfcpp-dev libxxhash-dev libicu-dev gperf re2c brotli
  libgtest-dev libgmock-dev
  emscripten node-acorn nodejs npm
  webkit2gtk-driver xclip xvfb xauth openbox xdotool wmctrl imagemagick fonts-noto-cjk fonts-noto-color-emoji dbus dbus-x11 gnome-keyring
  chromium
  unicode-data universal-ctags ripgrep
  clang clang-format libclang-rt-dev patch
  openjdk-17-jdk-headless aapt android-framework-res libxml2-utils libgradle-core-java groovy
)

missing=()
for p in "${debian_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm may come from outside Debian's packages; then they need no install.
if command -v node >/dev/null && command -v npm >/dev/null; then
  kept=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || kept+=("$p"); done
  missing=("${kept[@]}")
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, pinned by package-lock.json; reinstalled only when the lock file changed.
stamp=node_modules/.vexorin-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$stamp"
fi

for extra in scripts/setup.d/*.sh; do
  bash "$extra"
done
exit 0
