#!/usr/bin/env bash
# Every message in errors.log is a line of its own: a failed download followed by a failed save
# leaves two whole lines, not one run together, and the log ends with a line end.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
house_offline
# The saved house's place is a folder: the save fails.
mkdir -p "$(house_file)"
start_game
to_main_menu
quit_game
download="Error in downloading house info connection refused!"
save="Could not write house file!"
assert_eq "$(printf '%s\n' "$download" "$save")" "$(grep -Fx -e "$download" -e "$save" errors.log)" \
  "the two messages, each a whole line, in order"
[[ $(tail -c 1 errors.log | od -An -c | tr -d ' ') == '\n' ]] || fail "errors.log does not end with a line end"
echo "ok: errors.log ends with a line end"
log_lacks "ERR: "
