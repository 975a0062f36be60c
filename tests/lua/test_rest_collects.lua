-- What a script lets go of is freed while it rests, even when it makes no new garbage of its own:
-- a dropped keyboard would otherwise go on queueing every key pressed for as long as it stays,
-- and a dropped sound or menu keep their sound. Also when the rest is taken in a coroutine.
local t = require("testlib")

local dropped = setmetatable({}, {__mode = "k"})
local function left()
  local n = 0
  for _ in pairs(dropped) do n = n + 1 end
  return n
end
local function drop_some()
  for _ = 1, 20 do
    dropped[tqx.keyboard()] = true
    dropped[tqx.sound()] = true
    dropped[tqx.dynamic_menu(3)] = true
  end
end
-- Rests of 10 ms, as the games' loops take them, until nothing is left or 5 s have passed.
local function rest_until_freed()
  for _ = 1, 500 do
    if left() == 0 then return end
    tqx.rest(0.01)
  end
end

collectgarbage()
drop_some()
t.eq(left(), 60, "objects dropped, before any rest")
rest_until_freed()
t.eq(left(), 0, "dropped keyboards, sounds and menus left after 5 s of rests")

drop_some()
coroutine.wrap(rest_until_freed)()
t.eq(left(), 0, "dropped objects left after 5 s of rests in a coroutine")
print("ok")
