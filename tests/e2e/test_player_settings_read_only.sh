#!/usr/bin/env bash
# A data folder the game cannot write to: the saved settings are still read and used, changes
# still take effect for the run, the file keeps its last good copy and one line is logged.
set -euo pipefail
# Root writes anywhere: the test then runs without the capabilities that let it ignore a folder's
# mode. (A read-only bind mount needs a private mount namespace, which a chroot or container whose
# "/" is no mount point cannot make.)
if ((EUID == 0)) && [[ -z ${WITHOUT_OVERRIDE:-} ]]; then
  WITHOUT_OVERRIDE=1 exec setpriv --inh-caps=-dac_override,-dac_read_search \
    --bounding-set=-dac_override,-dac_read_search bash "$0" "$@"
fi
source "$SRC_DIR/tests/e2e/lib.sh"
game_folder
house_offline
data=$(dirname "$(settings_file)")
mkdir -p "$data"
printf '{"version": 1, "music": 80}\n' >"$(settings_file)"
good=$(cat "$(settings_file)")
chmod 555 "$data"
on_exit "chmod 755 '$data'"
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
