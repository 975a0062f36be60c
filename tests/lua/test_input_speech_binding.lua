-- What scripts see of tqx.keyboard, tqx.mouse, tqx.timer and tqx.screen_reader: their members,
-- which properties may be written, and the value rules on the way in. (Behaviour under real keys,
-- pointer moves and speech is in tests/e2e.)
local t = require("testlib")

local kb = tqx.keyboard()
for _, name in ipairs({"key_down", "key_pressed", "get_chars", "clear", "clear_key"}) do
  t.eq(type(kb[name]), "function", "keyboard:" .. name)
end
t.eq(kb.poll, nil, "keyboard:poll is not published")
t.eq(kb.sticky, false, "sticky after construction")
kb.sticky = 1
t.eq(kb.sticky, true, "sticky = 1 reads true (any value but nil and false)")
kb.sticky = nil
t.eq(kb.sticky, false, "sticky = nil reads false")
t.eq(kb:key_down("1"), false, "a key code given as a numeric string")
t.raises(function() kb:key_down("a") end, "number expected", "a key code that is not a number")
t.raises(function() kb.no_such = 1 end, "has no property", "writing a member that does not exist")

local m = tqx.mouse()
for _, name in ipairs({"button_down", "button_pressed", "catch_mouse", "uncatch_mouse"}) do
  t.eq(type(m[name]), "function", "mouse:" .. name)
end
for _, name in ipairs({"x", "y", "z", "w", "dx", "dy", "dz", "dw"}) do
  t.eq(type(m[name]), "number", "mouse." .. name .. " is a number")
  t.raises(function() m[name] = 5 end, "read-only", "writing mouse." .. name)
end
t.eq(m.poll, nil, "mouse:poll is not published")
t.eq(m.get_xy, nil, "mouse:get_xy is not published")
-- No window is open here: catching does nothing and raises nothing.
m:catch_mouse(100, 100)
m:uncatch_mouse()

local tm = tqx.timer(1)
t.eq(type(tm.reset), "function", "timer:reset")
tm.count = "12"
t.eq(tm.count, 12, "count set from a numeric string")
t.raises(function() tm.count = {} end, "number", "count set to a table")
t.eq(tm.count, 12, "a rejected write keeps the count")
t.raises(function() tqx.timer() end, "number expected", "a timer needs its tick length")

local sr = tqx.screen_reader()
local entries = {"speak_any", "speak_any_interrupt"}
for _, name in ipairs({"nvda", "jaws", "wineyes", "sa", "sapi", "dolphin", "vo", "sd"}) do
  entries[#entries + 1] = name .. "_is_available"
  entries[#entries + 1] = "speak_" .. name
  entries[#entries + 1] = "speak_" .. name .. "_interrupt"
end
for _, name in ipairs(entries) do
  t.eq(type(sr[name]), "function", "screen_reader:" .. name)
end
t.eq(sr.speak_vo_continue, nil, "speak_vo_continue is not published")
-- The other desktops' back-ends answer without any service.
for _, name in ipairs({"nvda", "jaws", "wineyes", "sa", "sapi", "dolphin", "vo"}) do
  t.eq(sr[name .. "_is_available"](sr), false, name .. "_is_available")
  t.eq(sr["speak_" .. name](sr, "x"), false, "speak_" .. name)
  t.eq(sr["speak_" .. name .. "_interrupt"](sr, "x"), false, "speak_" .. name .. "_interrupt")
end
t.raises(function() sr.speak_any(nil, "x") end, "screen_reader expected", "a call without self")

-- Each class is a constructor in tqx, between the namespace's other entries.
for _, name in ipairs({"screen_reader", "mouse", "keyboard", "timer"}) do
  t.eq(type(tqx[name]), "table", "tqx." .. name)
end
