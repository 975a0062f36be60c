#!/usr/bin/env bash
# tqx.keyboard under real key presses sent to the game window.
set -euo pipefail
: "${SRC_DIR:?}" "${TQX_HOST:?}"
source "$SRC_DIR/tests/e2e/lib.sh"
scratch

# Keys held for 1.2 s: Xvfb starts repeating after 660 ms.

start_script --no-window "$SCRIPTS/keyboard.lua"
at ready find_window
at hold_a hold a
at release_a release a
at tap_b tap b
at tap_b_sticky tap b
at tap_c_sticky tap c
at hold_d hold d
at release_d release d
at hold_g hold g
at release_g release g
at hold_e hold e
at release_e release e
at hold_f hold f
at release_f release f
at chars_backspace tap a b BackSpace c Return
at chars_escape tap x y Escape
at chars_empty_backspace tap BackSpace q Return
at chars_printable tap shift+a space Tab asciitilde 1 Return
at chars_held_letter eval 'hold h 1.2 && tap Return'
at chars_repeat_backspace eval 'type_text abcdefgh && hold BackSpace 1.2 && tap k Return'
at chars_accented eval 'tap z && type_text é && tap e Return'
at chars_pad_enter tap x KP_Enter
at chars_enter_held eval 'tap m && hold Return'
at release_enter release Return
at done true
expect_exit 0 30 "keyboard"
