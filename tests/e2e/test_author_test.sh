#!/usr/bin/env bash
# An author's test of their game (tools/test_minigame.sh GAME SCRIPT): the template's own test
# holds, and a test that expects what the game does not say fails, showing why.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

echo "--- the template's own test"
st=0
bash "$SRC_DIR/tools/test_minigame.sh" minigame_template \
  "$SRC_DIR/tests/minigames/minigame_template.sh" >held.txt 2>&1 || st=$?
cat held.txt
assert_eq 0 "$st" "the template's test passes"
grep -Fq "ok: minigame_template.sh held for minigame_template" held.txt ||
  fail "no closing line"

echo "--- a test that does not hold"
cat >wrong.sh <<'TEST'
start
wait_spoken "Knock knock. A ghost knocks 6 times" 3
TEST
st=0
bash "$SRC_DIR/tools/test_minigame.sh" minigame_template wrong.sh >failed.txt 2>&1 || st=$?
assert_eq 1 "$st" "a test that does not hold fails"
grep -Fq "FAIL: [Knock knock. A ghost knocks 6 times] was not spoken" failed.txt ||
  fail "the failure is not told: $(cat failed.txt)"
grep -Fq "  | Knock knock. A ghost knocks 5 times" failed.txt ||
  fail "what was spoken is not shown: $(cat failed.txt)"
echo "ok: the failure is told with what was spoken"
