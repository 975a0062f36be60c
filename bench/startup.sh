#!/usr/bin/env bash
# Prints the start-up figures: in-process cost to the start chunk, and whole runs of the program
# that end as soon as the game finds it cannot run (no display, and the native modules the shell
# needs out of reach): start, interpreter, tqx, start chunk, teardown, exit. Run after building:
#   bench/startup.sh [BUILD_DIR] [RUNS] [MIN_SECONDS]   (default out 20 0.5)
# In the suite: 2 0.01
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(cd "${1:-out}" && pwd)
"$out/bench_startup" --benchmark_min_time="${3:-0.5}"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
runs=${2:-20}
start=$(date +%s%N)
for _ in $(seq $runs); do
  DISPLAY= LUA_CPATH='/nonexistent/?.so' "$out/game/gloam-manor" >/dev/null 2>&1 || true
done
end=$(date +%s%N)
# The shell says it cannot run, in its own words or as an uncaught error; either ends the start.
grep -q "cannot run\|^ERR: " errors.log || { echo "the start did not fail as expected" >&2; exit 1; }
echo "whole program run up to a start that cannot run: $(( (end - start) / runs / 1000 )) us mean of $runs"
