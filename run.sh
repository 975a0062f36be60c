#!/usr/bin/env bash
# One entry for players and developers:
#   ./run.sh play   install what is missing, build, lay out out/game and start the game
#   ./run.sh test   the same set-up, then the whole test suite headless
#   ./run.sh package  the same set-up, then the Debian package out/gloam-manor_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-play}
case "$what" in
  play|test|package) ;;
  *) echo "usage: $0 play|test|package" >&2; exit 2 ;;
esac

bash tools/setup.sh
cmake -S . -B out -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build out -j "$(nproc)"

if [ "$what" = package ]; then
  exec cmake --build out --target package
fi
if [ "$what" = play ]; then
  cd out/game
  exec ./gloam-manor "${@:2}"
fi
# Each test that needs a display, sound or speech starts private ones, so tests run side by side.
# They mostly wait on the program, so one per core is far from loading the machine; past a dozen
# the start-ups of the program and its services begin to crowd each other. GLOAM_TEST_JOBS
# overrides the choice.
jobs=${GLOAM_TEST_JOBS:-$(nproc)}
((jobs >= 2)) || jobs=2
((jobs <= 12)) || jobs=12
exec ctest --test-dir out --output-on-failure -j "$jobs" "${@:2}"
