-- tqx.keyboard driven by real keys (tests/e2e/test_keyboard.sh sends them at each step).
local t = require("testlib")
local d = require("driven")
local K = tqx.keys

t.eq(tqx.game_window("keyboard test", true), true, "the window opens")
local kb = tqx.keyboard()
d.step("ready")

-- A held key: pressed once, down throughout, also while auto-repeat runs.
d.step("hold_a")
t.eq(kb:key_pressed(K.KEY_A), true, "held a: pressed on the first question")
for i = 1, 12 do
  d.sleep(0.1)
  t.eq(kb:key_down(K.KEY_A), true, "held a: down at question " .. i)
  t.eq(kb:key_pressed(K.KEY_A), false, "held a: not pressed again at question " .. i)
end
d.step("release_a")
t.eq(kb:key_down(K.KEY_A), false, "released a: not down")
t.eq(kb:key_pressed(K.KEY_A), false, "released a: not pressed")

-- A press and its release between two questions.
t.eq(kb.sticky, false, "sticky is false after construction")
d.step("tap_b")
t.eq(kb:key_pressed(K.KEY_B), false, "tapped b, sticky false: the release cancelled the press")
t.eq(kb:key_down(K.KEY_B), false, "tapped b, sticky false: not down")
kb.sticky = true
t.eq(kb.sticky, true, "sticky reads back true")
d.step("tap_b_sticky")
t.eq(kb:key_pressed(K.KEY_B), true, "tapped b, sticky true: pressed")
t.eq(kb:key_pressed(K.KEY_B), false, "tapped b, sticky true: pressed only once")
t.eq(kb:key_down(K.KEY_B), true, "tapped b, sticky true: still down after the release")
kb:clear_key(K.KEY_B)
t.eq(kb:key_down(K.KEY_B), false, "clear_key(b) lets it go")
d.step("tap_c_sticky")
t.eq(kb:key_down(K.KEY_C), true, "tapped c, sticky true: down")
kb:clear()
t.eq(kb:key_down(K.KEY_C), false, "clear() lets every key go")
t.eq(kb:key_pressed(K.KEY_C), false, "clear() cancels the press")
kb.sticky = false

-- clear() does not drain: a press still waiting in the queue is reported afterwards.
d.step("hold_d")
kb:clear()
t.eq(kb:key_pressed(K.KEY_D), true, "a press waiting in the queue survives clear()")
d.step("release_d")
t.eq(kb:key_down(K.KEY_D), false, "d released")

-- Codes outside 0 to 226 are answered with false and leave the queue alone.
d.step("hold_g")
t.eq(kb:key_pressed(-1), false, "key_pressed(-1)")
t.eq(kb:key_down(227), false, "key_down(227)")
t.eq(kb:key_down(-1), false, "key_down(-1)")
t.eq(kb:key_pressed(1000), false, "key_pressed(1000)")
kb:clear_key(-1)
kb:clear_key(227)
kb:clear()
t.eq(kb:key_pressed(K.KEY_G), true, "the out-of-range questions did not drain g's press")
d.step("release_g")
t.eq(kb:key_down(K.KEY_G), false, "g released")

-- A keyboard made after a press never sees it, but sees what comes later.
d.step("hold_e")
local late = tqx.keyboard()
t.eq(late:key_down(K.KEY_E), false, "late keyboard: e held before it existed is not down")
t.eq(late:key_pressed(K.KEY_E), false, "late keyboard: nor pressed")
t.eq(kb:key_down(K.KEY_E), true, "the earlier keyboard sees e down")
d.step("release_e")
t.eq(kb:key_down(K.KEY_E), false, "e released")
d.step("hold_f")
t.eq(late:key_pressed(K.KEY_F), true, "late keyboard sees a later press")
t.eq(kb:key_pressed(K.KEY_F), true, "and so does the earlier one, from its own queue")
d.step("release_f")
t.eq(late:key_down(K.KEY_F), false, "late keyboard: f released")
late = nil
collectgarbage()

-- Text entry. The driver sends each step's keys once the script is waiting for them.
local cases = {
  {"chars_backspace", "ac", "a, b, Backspace, c, Enter"},
  {"chars_escape", "", "x, y, Escape"},
  {"chars_empty_backspace", "q", "Backspace on empty text, q, Enter"},
  {"chars_printable", "A ~1", "shift+a, space, Tab, asciitilde, 1, Enter: only printable ASCII"},
  {"chars_held_letter", "h", "h held through auto-repeat, Enter"},
  {"chars_repeat_backspace", "k", "abcdefgh, Backspace held through auto-repeat, k, Enter"},
  {"chars_accented", "ze", "z, e acute, e, Enter"},
  {"chars_pad_enter", "x", "x, keypad Enter"},
}
for _, c in ipairs(cases) do
  d.announce(c[1])
  t.eq(kb:get_chars(), c[2], "get_chars with " .. c[3])
end

-- Ending text entry through Enter leaves Enter down and pressed until its release is seen.
d.announce("chars_enter_held")
t.eq(kb:get_chars(), "m", "get_chars with m, Enter held")
t.eq(kb:key_down(K.KEY_ENTER), true, "Enter still down after get_chars returned")
t.eq(kb:key_pressed(K.KEY_ENTER), true, "the finishing Enter counts as a press")
d.step("release_enter")
t.eq(kb:key_down(K.KEY_ENTER), false, "Enter released")
d.step("done")
