#!/usr/bin/env bash
# A data folder the game cannot write to: the saved settings are still read and used, changes
# still take effect for the run, the file keeps its last good copy and one line is logged.
set -euo pipefail
# Root writes anywhere: the folder is then made read-only in a mount namespace of this test's own.
if ((EUID == 0)) && [[ -z ${IN_OWN_MOUNTS:-} ]]; then
  IN_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline
data=$(dirname "$(settings_file)")
mkdir -p "$data"
printf '{"version": 1, "music": 80}\n' >"$(settings_file)"
good=$(cat "$(settings_file)")
if ((EUID == 0)); then
  mount --bind "$data" "$data"
  mount -o remount,bind,ro "$data"
else
  chmod 555 "$data"
  on_exit "chmod 755 '$data'"
fi
touch "$data/probe" 2>/dev/null && fail "the data folder is still writable"

start_game
to_main_menu
forget_spoken; tap Next
wait_spoken_line "Music 70 percent."
forget_spoken; tap Next
wait_spoken_line "Music 60 percent."
forget_spoken; tap F6
wait_spoken_line "Speech rate 10."
assert_eq 1 "$(grep -o "Could not write settings file!" errors.log | wc -l)" \
  "lines about the failed writes in the log"
assert_eq "$good" "$(cat "$(settings_file)")" "settings.json keeps its last good copy"
[[ ! -e $(settings_file).new ]] || fail "a temporary copy was left behind"
echo "ok: nothing but the last good copy in the data folder"
quit_game
