#!/usr/bin/env bash
# The 3D sound item of Settings: "the default" at first, Enter opens the HRTF test menu, the
# subject chosen there is kept in settings.json and named by the item after a restart, and a
# script's 3D sound is then rendered with that data set.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder
house_offline
hrtf_sets "$XDG_DATA_HOME/openal/hrtf" IRC_1002 IRC_1003
settings=$(settings_file)

# to_ears_item TEXT: from the main menu into Settings and up from Back to the 3D sound item,
# which says TEXT.
to_ears_item() {
  forget_spoken; tap End Up
  wait_spoken_line Settings
  forget_spoken; tap Return
  wait_spoken_line "Music volume: 100 percent"
  forget_spoken; tap End Up Up Up Up Up Up Up
  wait_spoken_line "$1"
}

start_game
to_main_menu
echo "--- the item, and the HRTF test menu it opens"
to_ears_item "3D sound: the default"
forget_spoken; tap Return
wait_spoken_line "$HRIR_INTRO"
wait_spoken_line "Male, Long curly hair, 1 of 51"
forget_spoken; tap Down
wait_spoken_line "Male, Very short hair, 2 of 51"
tap Return
wait_demo 1
sleep 0.5
forget_spoken; tap Return
wait_spoken_line "Chosen: Male, Very short hair, 2 of 51."
wait_spoken_line "3D sound: Male, Very short hair, 2 of 51"
grep -Fq '"hrtf": "IRC_1003"' "$settings" || fail "the choice is not kept: $(cat "$settings")"
echo "ok: settings.json keeps IRC_1003"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game

echo "--- after a restart: the item names the choice"
start_game
to_main_menu
to_ears_item "3D sound: Male, Very short hair, 2 of 51"
forget_spoken; tap Escape
wait_spoken_line "$main_intro"
quit_game

echo "--- a script's 3D sound is heard through the player's data set"
sox -n -r 44100 -c 1 demo.wav synth 1 pinknoise gain -10
cat >ears.lua <<'LUA'
tqx.game_window("Ears", true)
tqx.use_settings(tqx.get_data_path("3QX Solutions", "Gloam Manor"))
local pool = tqx.sound_pool3d(2)
pool:set_listener_ori(0, 1, 0, 0, 0, 1)
pool:play_sound("demo.wav", 1, 1, 0)
tqx.rest(0.5)
LUA
start_script ears.lua
expect_exit 0 20 "the 3D script"
assert_eq IRC_1003 "$(rendered_with | tail -n 1)" "the data set the 3D sound was rendered with"
