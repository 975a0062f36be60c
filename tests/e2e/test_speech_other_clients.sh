#!/usr/bin/env bash
# The game's interruptions cut its own speech only: another program's message (a mail notice, the
# desktop's screen reader) sent through the same speech service is heard whole while the player
# moves through a menu.
set -euo pipefail
source "$SRC_DIR/tests/e2e/lib.sh"
source "$SRC_DIR/tests/e2e/slow_speech.sh"

mail="A new mail message has arrived from the house keeper."
game_folder
house_offline
slow_speech 0.02
start_game
to_main_menu

# other_says TEXT: another speech client queues TEXT at the game's own priority, as screen readers
# speak (one at priority "text" gives way to any message by the service's own rules); returns
# once the voice is saying it.
other_says() {
  spd-say -P message -- "$1" >/dev/null 2>&1 || fail "spd-say could not speak"
  local end=$(deadline_in 10)
  until pgrep -f "say.sh $1" >/dev/null; do
    before "$end" || fail "the other program's message was never begun"
    sleep 0.02
  done
}

for key in Down Up; do
  echo "--- $key while another program speaks"
  forget_spoken
  other_says "$mail"
  tap "$key"
  # The game's item is said after the other message: both end up in the record, the mail first.
  case $key in
    Down) item="Linear play all games" ;;
    Up) item="Single game play" ;;
  esac
  wait_spoken_line "$item" 20
  assert_eq "$mail" "$(grep -Fx -- "$mail" "$RIG_SPOKEN" || true)" \
    "the other program's message was heard whole"
done

quit_game
no_errors
