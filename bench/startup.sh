#!/usr/bin/env bash
# Prints the start-up figures: in-process cost to the start chunk, and whole runs of the program
# in an empty directory (start, start chunk, teardown, exit). Run after building into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-out}
"$out/bench_startup" --benchmark_min_time=0.5
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work"
runs=20
start=$(date +%s%N)
for _ in $(seq $runs); do "$OLDPWD/$out/game/gloam-manor" >/dev/null 2>&1; done
end=$(date +%s%N)
echo "whole program run in an empty directory: $(( (end - start) / runs / 1000 )) us mean of $runs"
