#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only those missing.
set -euo pipefail

packages=(
  pkg-config cmake g++ make
  liballegro5-dev liballegro-audio5-dev liballegro-acodec5-dev liballegro-ttf5-dev libx11-dev
  libopenal-dev libopenal-data openal-info makehrtf
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  libluajit-5.1-dev luajit lua-dkjson lua-socket lua-filesystem
  xvfb xdotool xclip x11-utils pulseaudio pulseaudio-utils xdg-utils x11-apps imagemagick tesseract-ocr
  sox libsox-fmt-all ffmpeg opus-tools fonts-dejavu-core
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev
  dpkg-dev file lintian appstream desktop-file-utils
)
if [ "${1:-}" = "--list" ]; then printf '%s\n' "${packages[@]}"; exit 0; fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
  exit 1
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
