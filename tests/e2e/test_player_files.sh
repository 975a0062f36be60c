#!/usr/bin/env bash
# The player's own files as the game finds them: a saved house, settings, a log or a font that is
# a FIFO, a device, a folder, a huge file or a link. Nothing blocks the start or ends it; each
# refusal is logged with its reason, and a damaged house is said once; a link the player made to a
# file is read and written through; a stray link is never written through; a data folder whose
# home is missing is not made.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"

game_folder menu_select.opus menu_move.opus
house_offline
saved=$(house_file)
data=$(dirname "$saved")
mkdir -p "$data"
attic='[{"name":"attic","sound":"sounds/none.opus","testing":0,"games":[]}]'

# damaged_house WHAT MAKE REASON: with the saved house made by the command MAKE, the game reaches
# the main menu in the built-in house, logs REASON, leaves a good house.json, and at the next start
# says nothing about it.
damaged_house() {
  echo "--- the saved house is $1"
  rm -rf "$saved"
  eval "$2"
  first_room porch
  log_has "Error reading saved house file! the file is $3"
  log_lacks "ERR: "
  [[ -f $saved && ! -L $saved ]] || fail "house.json is not a plain file after the start"
  assert_eq porch "$(room_names "$saved" | head -1)" "the house saved in its place"
  first_room porch
  log_lacks "house file"
}
damaged_house "a FIFO" 'mkfifo "$saved"' "a FIFO, not a regular file"
damaged_house "1 GB (sparse)" 'truncate -s 1G "$saved"' "too large"
damaged_house "a link to /dev/zero" 'ln -s /dev/zero "$saved"' "a device, not a regular file"
echo "--- the saved house is a folder: it cannot be replaced, and both are said"
rm -f "$saved"; mkdir "$saved"
first_room porch
log_has "Error reading saved house file! the file is a folder, not a regular file"
log_has "Could not write house file!"
rmdir "$saved"

echo "--- house.json.new is a link left in the folder: nothing is written through it"
printf '%s' "$attic" >"$saved"
printf 'keep me\n' >victim.txt
ln -s "$SCRATCH/victim.txt" "$saved.new"
first_room attic
assert_eq "keep me" "$(cat victim.txt)" "the link's target"
[[ -f $saved && ! -L $saved ]] || fail "house.json is not a plain file"
[[ ! -e $saved.new && ! -L $saved.new ]] || fail "house.json.new is left behind"
echo "ok: the house was saved beside itself and the stray link is gone"

echo "--- house.json is a link the player made to a file of theirs: read and saved through it"
mkdir -p elsewhere
printf '%s' "$attic" >elsewhere/house.json
rm -f "$saved"
ln -s "$SCRATCH/elsewhere/house.json" "$saved"
first_room attic
[[ -L $saved ]] || fail "the player's link was replaced"
assert_eq attic "$(room_names elsewhere/house.json)" "the house saved in the link's target"
rm -f "$saved"

echo "--- settings.json is a link the player made: read, and changes reach its target"
printf '{"version": 1, "music": 30}\n' >elsewhere/settings.json
ln -s "$SCRATCH/elsewhere/settings.json" "$(settings_file)"
start_game
to_main_menu
forget_spoken; tap Next
wait_spoken_line "Music 20 percent."
quit_game
[[ -L $(settings_file) ]] || fail "the player's link to settings.json was replaced"
grep -q '"music": 20' elsewhere/settings.json || fail "the target lacks the change: $(cat elsewhere/settings.json)"
echo "ok: the change is in the link's target"
rm -f "$(settings_file)"

echo "--- a voice name with a control character: refused once, never written back"
printf '{"version": 1, "music": 30, "voice": "Anna\\u0001"}\n' >"$(settings_file)"
rm -f errors.log
start_game
to_main_menu
forget_spoken; tap Next
wait_spoken_line "Music 20 percent."
quit_game
log_has "Settings file has values the game cannot use; their defaults are used: voice."
grep -q voice "$(settings_file)" && fail "the refused name was written back: $(cat "$(settings_file)")"
rm -f errors.log
start_game
to_main_menu
forget_spoken; tap Next
wait_spoken_line "Music 10 percent."
quit_game
log_lacks "Settings file"
rm -f "$(settings_file)"

# bad_settings WHAT MAKE REASON: the game starts at the defaults and logs the reason.
bad_settings() {
  echo "--- settings.json is $1"
  rm -rf "$(settings_file)"
  eval "$2"
  rm -f errors.log
  start_game
  to_main_menu
  quit_game
  log_has "Settings file is $3; the defaults are used."
  rm -rf "$(settings_file)"
}
bad_settings "a folder" 'mkdir "$(settings_file)"' "a folder, not a regular file"
bad_settings "a FIFO" 'mkfifo "$(settings_file)"' "a FIFO, not a regular file"
bad_settings "a link to /dev/zero" 'ln -s /dev/zero "$(settings_file)"' "a device, not a regular file"

echo "--- errors.log is a FIFO in the start folder"
rm -f errors.log
mkfifo errors.log
start_game
to_main_menu
quit_game
grep -Fq "errors.log is a FIFO, not a regular file; nothing is logged." "$PROGRAM_ERR" ||
  fail "standard error lacks the reason: $(cat "$PROGRAM_ERR")"
echo "ok: the game ran, and said why nothing is logged"
rm -f errors.log

echo "--- GLOAM_MANOR_FONT names a FIFO"
mkfifo font.fifo
GLOAM_MANOR_FONT=$SCRATCH/font.fifo start_game
to_main_menu
quit_game
log_has "Large print is off: the font $SCRATCH/font.fifo is a FIFO, not a regular file."

echo "--- a home folder that does not exist is not made"
data_home=$XDG_DATA_HOME
unset XDG_DATA_HOME
HOME=/nonexistent/gloam-x start_game
to_main_menu
quit_game
export XDG_DATA_HOME=$data_home
[[ ! -e /nonexistent/gloam-x ]] || fail "the missing home folder was made"
log_has "Could not write house file!"
echo "--- nor one named by XDG_DATA_HOME under a folder that is missing"
XDG_DATA_HOME=/nonexistent/gloam-y/share start_game
to_main_menu
quit_game
[[ ! -e /nonexistent/gloam-y ]] || fail "the data home's missing parent was made"
log_has "Could not write house file!"
