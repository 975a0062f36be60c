#!/usr/bin/env bash
# The real program started in an empty directory: the start chunk runs, its failure is one log
# entry, teardown is clean and the exit status is 0.
set -euo pipefail
: "${GLOAM_MANOR:?}"
work=$(mktemp -d "${TMPDIR:-/tmp}/gloam-start.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME=$work

rc=0
timeout --kill-after=5 30 "$GLOAM_MANOR" "with space" "" >out.txt 2>err.txt || rc=$?
fail() { echo "FAIL: $*"; echo "--- errors.log"; cat errors.log; exit 1; }
[ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
[ -f errors.log ] || fail "no errors.log"
count=$(grep -c '^ERR: ' errors.log || true)
[ "$count" -eq 1 ] || fail "expected exactly one ERR: entry, found $count"
head -1 errors.log | grep -q "^ERR: .*module 'gloam_manor' not found" ||
  fail "the entry does not name the missing module"
[ ! -s out.txt ] || fail "the program printed to standard output: $(cat out.txt)"
echo "ok: one ERR entry naming gloam_manor, exit 0"
