-- tqx.mouse driven by real pointer moves and clicks (tests/e2e/test_mouse.sh sends them).
local t = require("testlib")
local d = require("driven")

-- Made before the window exists; catching the pointer then does nothing.
local early = tqx.mouse()
early:catch_mouse(100, 100)

t.eq(tqx.game_window("mouse test", true), true, "the window opens")
local m = tqx.mouse()
d.step("ready") -- the driver puts the pointer at the centre of the 640 by 480 window
t.eq(m.x, 320, "x after the pointer came to the centre")
t.eq(m.y, 240, "y after the pointer came to the centre")

-- Buttons are numbered as Allegro numbers them: left 1, right 2, middle 3.
local buttons = {{"left", 1}, {"right", 2}, {"middle", 3}}
for _, b in ipairs(buttons) do
  local name, n = b[1], b[2]
  d.step("press_" .. name)
  for _, other in ipairs(buttons) do
    t.eq(m:button_down(other[2]), other[2] == n,
      name .. " held: button_down(" .. other[2] .. ")")
  end
  t.eq(m:button_pressed(n), true, name .. " held: the press drained by button_down is still pending")
  t.eq(m:button_pressed(n), false, name .. " held: reported once")
  t.eq(m:button_down(n), true, name .. " held: still down after button_pressed")
  d.step("release_" .. name)
  t.eq(m:button_down(n), false, name .. " released: not down")
  t.eq(m:button_pressed(n), false, name .. " released: not pressed")
end
d.step("click_left")
t.eq(m:button_pressed(1), false, "a click whose release came before the question")
t.eq(m:button_down(1), false, "a click: not down afterwards")
t.eq(early:button_down(1), false, "the mouse made before the window saw the click end")

-- Button numbers that name no button.
for _, n in ipairs({0, -1, 1000}) do
  t.eq(m:button_down(n), false, "button_down(" .. n .. ")")
  t.eq(m:button_pressed(n), false, "button_pressed(" .. n .. ")")
end

-- Wheels: vertical in z and dz, horizontal in w and dw.
local z0, w0 = m.z, m.w
local _ = m.dz, m.dw
d.step("wheel_up_twice")
t.eq(m.z, z0 + 2, "z after two turns up")
t.eq(m.dz, 2, "dz after two turns up")
t.eq(m.dz, 0, "dz read again")
d.step("wheel_down_three")
t.eq(m.z, z0 - 1, "z after three turns down")
t.eq(m.dz, -3, "dz after three turns down")
d.step("wheel_left_right_right")
t.eq(m.w, w0 + 1, "w after one turn left and two right")
t.eq(m.dw, 1, "dw after one turn left and two right")
t.eq(m.dw, 0, "dw read again")
t.eq(m.z, z0 - 1, "z untouched by the horizontal wheel")

-- Movement: summed since the last read, handed out once.
_ = m.dx, m.dy
local other = tqx.mouse()
d.step("move_to_370_260")
t.eq(m.dx, 50, "dx after moving from 320 to 370")
t.eq(m.dx, 0, "dx read again without moving")
t.eq(m.x, 370, "x keeps its value")
t.eq(m.dy, 20, "dy after moving from 240 to 260")
t.eq(m.y, 260, "y after the move")
d.step("move_to_400_300_in_two")
t.eq(m.dx, 30, "dx summed over two moves")
t.eq(m.dy, 40, "dy summed over two moves")
t.eq(other.dx, 80, "another mouse keeps its own sum, from both moves")
t.eq(other.dx, 0, "the other mouse's dx read again")

-- Caught at (100, 100): leaving the window puts the pointer back at the next query, and the jump
-- adds no movement.
m:catch_mouse(100, 100)
_ = m.dx, m.dy
d.step("leave")
local deadline = os.time() + 5
while m.x ~= 100 and os.time() <= deadline do d.sleep(0.02) end
t.eq(m.x, 100, "x after the caught pointer was put back")
t.eq(m.y, 100, "y after the caught pointer was put back")
d.step("check_pointer_caught") -- the driver finds the pointer at (100, 100) of the window
t.eq(m.dx, 0, "the jump back adds nothing to dx")
t.eq(m.dy, 0, "the jump back adds nothing to dy")
t.eq(m.x, 100, "x still 100")

m:uncatch_mouse()
d.step("leave_again")
_ = m.x, other.x, early.x
d.step("check_pointer_free") -- the driver finds the pointer where it left it
d.step("done")
