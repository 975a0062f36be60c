#!/usr/bin/env bash
# tqx.keyboard under real key presses sent to the game window.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}"
source "$SRC_DIR/tests/rig/lib.sh"
source "$SRC_DIR/tests/e2e/steps.sh"
rig_scratch

# Held for ~1.2 s: Xvfb starts repeating after 660 ms.
hold() { xdotool keydown --window "$RIG_WINDOW" "$1" && sleep 1.2 && xdotool keyup --window "$RIG_WINDOW" "$1"; }

start_script keyboard.lua
at ready rig_window
at hold_a rig_keydown a
at release_a rig_keyup a
at tap_b rig_key b
at tap_b_sticky rig_key b
at tap_c_sticky rig_key c
at hold_d rig_keydown d
at release_d rig_keyup d
at hold_g rig_keydown g
at release_g rig_keyup g
at hold_e rig_keydown e
at release_e rig_keyup e
at hold_f rig_keydown f
at release_f rig_keyup f
at chars_backspace rig_key a b BackSpace c Return
at chars_escape rig_key x y Escape
at chars_empty_backspace rig_key BackSpace q Return
at chars_printable rig_key shift+a space Tab asciitilde 1 Return
at chars_held_letter eval 'hold h && rig_key Return'
at chars_repeat_backspace eval 'rig_type abcdefgh && hold BackSpace && rig_key k Return'
at chars_accented eval 'rig_key z && rig_type é && rig_key e Return'
at chars_pad_enter rig_key x KP_Enter
at chars_enter_held eval 'rig_key m && rig_keydown Return'
at release_enter rig_keyup Return
at done true
finish "keyboard"
