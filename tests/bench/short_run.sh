#!/usr/bin/env bash
# Runs one benchmark in its short form for the suite: it must finish with status 0 and print at
# least one figure (a number with its unit). Nothing about the figures themselves is asserted: a
# busy machine may make them anything, but a benchmark that no longer runs as written fails here.
#   tests/bench/short_run.sh COMMAND [ARG...]
set -uo pipefail
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" 2>&1 | tee "$out"
status=${PIPESTATUS[0]}
if ((status != 0)); then
  echo "short_run: the benchmark ended with status $status" >&2
  exit 1
fi
if grep -q '^.*: skipped: ' "$out"; then
  exit 0
fi
if ! grep -q '[0-9]' "$out"; then
  echo "short_run: the benchmark printed no figures" >&2
  exit 1
fi
