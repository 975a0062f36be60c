#!/usr/bin/env bash
# Prints the start-up figures: in-process cost to the start chunk, and whole runs of the program
# that end as soon as the start chunk fails (no display, and the native modules the shell needs
# out of reach): start, interpreter, tqx, start chunk, teardown, exit. Run after building out/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out}
"$out/bench_startup" --benchmark_min_time=0.5
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
runs=20
start=$(date +%s%N)
for _ in $(seq $runs); do
  # The game cannot run here, and says so with status 1.
  DISPLAY= LUA_CPATH='/nonexistent/?.so' "$OLDPWD/$out/game/gloam-manor" >/dev/null 2>&1 || true
done
end=$(date +%s%N)
grep -q "^ERR: " errors.log || { echo "the start chunk did not fail as expected" >&2; exit 1; }
echo "whole program run up to a failing start chunk: $(( (end - start) / runs / 1000 )) us mean of $runs"
