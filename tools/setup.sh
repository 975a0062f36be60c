#!/usr/bin/env bash
# Installs the Debian packages that are missing for one use of the project:
#   tools/setup.sh [play]   building and running the game
#   tools/setup.sh test     that, and the test suite's tools (its package test included)
#   tools/setup.sh package  that of play, and the tools that make and check the Debian package
# --list after the part prints its packages instead of installing them (--list alone: all).
set -euo pipefail

# Building the game (its sounds are made by the build with sox, ffmpeg and espeak-ng) and running
# it: speech, the Lua modules it loads, the HRTF data sets, the URL opener, the large-print font,
# libcurl with the system's certificates for the house download, and libarchive for the games
# players add from shared files.
play=(
  pkg-config cmake g++ make
  liballegro5-dev liballegro-audio5-dev liballegro-acodec5-dev liballegro-ttf5-dev libx11-dev
  libopenal-dev libopenal-data libpulse-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng espeak-ng
  libluajit-5.1-dev luajit lua-dkjson lua-socket lua-filesystem libarchive-dev
  libcurl4-openssl-dev ca-certificates
  sox libsox-fmt-all ffmpeg xdg-utils fonts-dejavu-core
)
# Making the packages (debian/'s Build-Depends beyond those above, its build-time tests' among
# them), checking them and comparing two builds.
package=(
  dpkg-dev debhelper file lintian appstream desktop-file-utils devscripts python3-debian diffoscope-minimal
  libgtest-dev xvfb xdotool pulseaudio pulseaudio-utils
)
# The tests: private X server, sound server and input, screenshots read by OCR, GoogleTest and
# Google Benchmark, clang for the fuzzing harnesses (llvm-14 for its symbolizer: the leak
# suppressions name functions) and clang-format for the layout check, gdb for the stacks of a
# program that hangs, openssl for the house server's certificates on loopback, pygame and the
# speech module for the benchmarks' Python peer, and the package's own checks.
test=(
  xvfb xdotool xclip x11-utils pulseaudio pulseaudio-utils opus-tools gdb openssl
  openal-info makehrtf
  x11-apps imagemagick tesseract-ocr
  libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm-14 clang-format
  python3-pygame python3-speechd
  "${package[@]}"
)

part=${1:-play}
if [ "$part" = "--list" ]; then set -- test --list; part=test; fi
case $part in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${test[@]}") ;;
  package) packages=("${play[@]}" "${package[@]}") ;;
  *) echo "usage: $0 [play|test|package] [--list]" >&2; exit 2 ;;
esac
if [ "${2:-}" = "--list" ]; then printf '%s\n' "${packages[@]}"; exit 0; fi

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
