#!/usr/bin/env bash
# One entry for players and developers:
#   ./run.sh play   install what building and running needs, build, lay out out/game and start it
#   ./run.sh test   that set-up and the test tools, then the whole test suite headless
#   ./run.sh package  that set-up and the packaging tools, then the Debian packages, built through
#                     debian/ as a distribution builds them, in out/debian/
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-play}
case "$what" in
  play|test|package) ;;
  *) echo "usage: $0 play|test|package" >&2; exit 2 ;;
esac

bash tools/setup.sh "$what"
if [ "$what" = package ]; then
  exec bash packaging/debian_build.sh "${@:2}"
fi
# A player's build leaves the tests out; a folder configured by the tests keeps them.
testing=OFF
[ "$what" = test ] && testing=ON
if [ "$what" != test ] && grep -qs '^BUILD_TESTING:BOOL=ON$' out/CMakeCache.txt; then testing=ON; fi
cmake -S . -B out -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$testing >/dev/null
cmake --build out -j "$(nproc)"

if [ "$what" = play ]; then
  cd out/game
  exec ./gloam-manor "${@:2}"
fi
# Each test that needs a display, sound or speech starts private ones, so tests run side by side:
# one per core, at least 2. They mostly wait on the program, but the games' tests press keys in
# time with the music; past 8 the suite gets no faster (its longest test takes a sixth of the
# serial time) and only crowds those. GLOAM_TEST_JOBS overrides the choice.
jobs=${GLOAM_TEST_JOBS:-$(nproc)}
((jobs >= 2)) || jobs=2
((jobs <= 8)) || jobs=8
exec ctest --test-dir out --output-on-failure -j "$jobs" "${@:2}"
