# shellcheck shell=bash
# Helpers for the minigames' whole-program tests (sourced after tests/rig/lib.sh and
# tests/e2e/shell_lib.sh): a game folder with one minigame installed, reaching it through the
# menus or survival mode, keys as a player presses them, and what the game said.
: "${GLOAM_MANOR:?}" "${GAME_DIR:?}" "${SRC_DIR:?}"

main_intro="Select an option from the menu by pressing enter."
game_intro="Select an option from the menu"
reader_help="Use up and down arrows to navigate, or space to read the whole message. Press the letter c to copy the whole message to the clipboard, or shift+c for the current line. Press enter to continue."

# game_setup GAME: a fresh game folder with GAME installed from the build, its sounds and the
# game's own. The house is the built-in one (spooky_jumble offered like the others) with an
# attic at the end, whose one game only notes that it ran: survival mode reaches it only when
# GAME did not return true.
game_setup() {
  shell_scratch
  cp "$GAME_DIR/extras/$1" extras/
  make_game survival_marker
  house_offline
  mkdir -p "$(dirname "$(house_file)")"
  cat >"$(house_file)" <<'EOF'
[{"name":"porch","sound":"sounds/walk_on_porch.opus","testing":0,"games":[
   {"name":"dunk_the_fruit","testing":false},{"name":"spooky_jumble","testing":false}]},
 {"name":"back yard","sound":"sounds/walk_in_backyard.opus","testing":0,"games":[
   {"name":"gourd_dash","testing":false},{"name":"hag_construct","testing":false}]},
 {"name":"celler","sound":"sounds/walk_into_celler.opus","testing":0,"games":[
   {"name":"flee_the_vault","testing":false}]},
 {"name":"living room","sound":"sounds/walk_into_living_room.opus","testing":0,"games":[
   {"name":"ring_toss","testing":false},{"name":"bone_minstrel","testing":false}]},
 {"name":"attic","sound":"","testing":0,"games":[{"name":"survival_marker","testing":false}]}]
EOF
}

# tap KEY: a quick press as a player makes it. The games read presses between short rests, so a
# press and its release must not arrive in one burst (xdotool's own key does that).
tap() {
  RIG_KEY_DELAY=0.04 rig_keydown "$1" || rig_fail "keydown $1"
  RIG_KEY_DELAY=0.02 rig_keyup "$1" || rig_fail "keyup $1"
}

# heard PREFIX [SECONDS]: wait (default 10 s) until a message starting with PREFIX was spoken.
heard() {
  local prefix=$1 limit=${2:-10} i
  for ((i = 0; i < limit * 50; i++)); do
    if grep -Fq -- "$prefix" "$RIG_SPOKEN" && spoken_line "$prefix" >/dev/null; then
      echo "ok: spoken: $(spoken_line "$prefix")"
      return 0
    fi
    sleep 0.02
  done
  echo "spoken so far:" >&2
  sed 's/^/  | /' "$RIG_SPOKEN" >&2
  [ -f errors.log ] && { echo "errors.log:" >&2; sed 's/^/  | /' errors.log >&2; }
  rig_fail "nothing starting with [$prefix] spoken within $limit s"
}

# spoken_line PREFIX: the last spoken message starting with PREFIX.
spoken_line() {
  awk -v p="$1" 'index($0, p) == 1 { line = $0; found = 1 } END { if (found) print line; exit !found }' \
    "$RIG_SPOKEN"
}

# to_game_menu ROOM_POSITION ROOM GAME: from the main menu through "Single game play" and the
# room to the game's menu (the room's only installed game, so its first item).
to_game_menu() {
  local i
  press Return
  said "Select a room of the house"
  for ((i = 1; i < $1; i++)); do press Down; done
  said "$2"
  press Return
  said "Select a game from this room..." 20
  said "$3"
  press Return
  said "$game_intro"
  said Play
}

# open_game ROOM_POSITION ROOM GAME: to the game's menu, then Play.
open_game() {
  to_game_menu "$@"
  press Return
}

# next_item: Down in a menu; prints the item then spoken.
next_item() {
  local i
  press Down
  for ((i = 0; i < 200; i++)); do
    [ -s "$RIG_SPOKEN" ] && break
    sleep 0.02
  done
  sleep 0.1
  tail -n 1 "$RIG_SPOKEN"
}

# learn_sounds_are NAME...: in the game's menu, "learn sounds" offers exactly these sounds, by
# these names; then back to the game's menu.
learn_sounds_are() {
  local got=() i
  press Down
  said "learn sounds"
  press Return
  said "Use your arrow keys to navigate the menu, and enter to play the sound. Pressing space while the sound is playing will stop it." 10
  sleep 0.2
  got+=("$(tail -n 1 "$RIG_SPOKEN")")
  for ((i = 1; i <= $#; i++)); do got+=("$(next_item)"); done
  rig_assert_eq "$(printf '%s\n' "$@" "back to main menu" | LC_ALL=C sort)" \
    "$(printf '%s\n' "${got[@]}" | LC_ALL=C sort)" "the sounds offered to learn"
  press Escape
  said "$game_intro" 10
  said Play
}

# play_again: in the game's menu after a round, Play once more.
play_again() {
  said "$game_intro" 20
  said Play
  press Return
}

# leave_game_menu: from a game's menu back to the main menu.
leave_game_menu() {
  press Escape
  said "Select a game from this room..."
  press Escape
  said "Select a room of the house"
  press Escape
  said "$main_intro"
}

# survival: from the main menu start survival mode; the first installed game begins.
survival() {
  rm -f ran.txt
  press Down Down
  said "Survival mode"
  press Return
}

# result LINE [SECONDS]: the round's result reader opened with LINE first; Down reads the next
# line, given as LINE2, when asked: result LINE SECONDS LINE2.
result() {
  said "$reader_help" "${2:-30}"
  said "$1"
  if [ -n "${3:-}" ]; then
    rig_spoken_clear
    tap Down
    said "$3"
  fi
}

# close_result: Enter closes the result reader.
close_result() {
  rig_spoken_clear
  tap Return
}

# survival_ended: after a lost round survival mode is over at once: the main menu is back and
# the attic's game never ran.
survival_ended() {
  said "$main_intro" 20
  [ ! -s ran.txt ] || rig_fail "survival mode went on after a lost round: $(ran)"
  echo "ok: survival mode ended on the lost round"
}

# survival_went_on: after a round that was not lost, survival mode goes on to the attic's game.
survival_went_on() {
  said "$main_intro" 60
  rig_assert_eq "survival_marker 0" "$(ran)" "survival mode went on after the round"
}

# left_at_once WHAT: after Escape the game's menu is back within a second or two and the game
# spoke no result.
left_at_once() {
  local start
  start=$(now)
  said "$game_intro" 3
  echo "ok: back in the game's menu $(since "$start") s after Escape ($1)"
  not_said "$reader_help"
}

# no_errors: nothing went wrong in the scripts.
no_errors() {
  log_lacks "ERR: "
  log_lacks "Could not load"
  log_lacks "Missing sound"
}
