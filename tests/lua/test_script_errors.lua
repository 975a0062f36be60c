-- Errors a script author meets on tqx: arguments numbered as written, and every message, also a
-- property write's, beginning with the author's file and line as Lua's own errors do.
local t = require("testlib")

-- Each case is the author's file, author.lua; its error must read exactly as given.
local cases = {
  {"timer: a string tick length is argument #1", "local x = tqx.timer('x')",
   "author.lua:1: bad argument #1 to 'timer' (number expected, got string)"},
  {"sound_pool: a table size is argument #1", "\nlocal p = tqx.sound_pool({})",
   "author.lua:2: bad argument #1 to 'sound_pool' (number expected, got table)"},
  {"dynamic_menu: nil as the number of items", "local m = tqx.dynamic_menu(nil)",
   "author.lua:1: bad argument #1 to 'dynamic_menu' (number expected, got nil)"},
  {"sound_pool3d: a word as the size", "local p = tqx.sound_pool3d('many')",
   "author.lua:1: bad argument #1 to 'sound_pool3d' (number expected, got string)"},
  {"sound3d has no constructor", "local s = tqx.sound3d()",
   "author.lua:1: class 'sound3d' has no constructor"},
  {"sound.gain given a table", "local s = tqx.sound()\ns.gain = {}",
   "author.lua:2: bad value for 'gain' (number expected, got table)"},
  {"sound.pan given a word", "local s = tqx.sound()\n\n\ns.pan = 'left'",
   "author.lua:4: bad value for 'pan' (number expected, got string)"},
  {"sound.gain given a table inside the author's function",
   "local function louder(s)\n  s.gain = {}\nend\nlouder(tqx.sound())",
   "author.lua:2: bad value for 'gain' (number expected, got table)"},
  {"sound_pool.max_distance given a word", "local p = tqx.sound_pool(4)\n\np.max_distance = 'far'",
   "author.lua:3: bad value for 'max_distance' (number expected, got string)"},
  {"writing the read-only sound.playing", "local s = tqx.sound()\ns.playing = true",
   "author.lua:2: property 'playing' of 'sound' is read-only"},
  {"timer.count given a table", "local c = tqx.timer(1)\nc.count = {}",
   "author.lua:2: bad value for 'count' (number expected, got table)"},
  {"sound_pool.pan_step given nil", "local p = tqx.sound_pool(2)\np.pan_step = nil",
   "author.lua:2: bad value for 'pan_step' (number expected, got nil)"},
  {"writing the read-only sound.active", "local s = tqx.sound()\ns.active = true",
   "author.lua:2: property 'active' of 'sound' is read-only"},
  {"a property the class lacks", "local k = tqx.keyboard()\nk.sticky_keys = true",
   "author.lua:2: 'keyboard' has no property named 'sticky_keys'"},
  {"tqx.arg given a string", "tqx.arg = 'x'",
   "author.lua:1: bad value for 'arg' (table expected, got string)"},
  {"writing a key code", "\ntqx.keys.KEY_A = 2",
   "author.lua:2: 'keys.KEY_A' is read-only"},
  {"a method argument", "local s = tqx.sound()\ns:preload('one.ogg')",
   "author.lua:2: bad argument #1 to 'preload' (table expected, got string)"},
}
local arg_before = tqx.arg
for _, c in ipairs(cases) do
  local name, script, expected = c[1], c[2], c[3]
  t.write_file("author.lua", script .. "\n")
  local ok, err = pcall(dofile, "author.lua")
  t.eq(ok, false, name .. ": raises")
  t.eq(err, expected, name)
end
t.same_list(tqx.arg, arg_before, "the rejected tqx.arg keeps its list")
t.eq(tqx.keys.KEY_A, 1, "the rejected key write keeps KEY_A")

-- The same mistakes in every call position: a plain call, a tail call, a call inside a
-- function that is itself tail-called, a method called with '.' and its object. Each message
-- names the function as the engine publishes it, counts a method's arguments without its
-- object, and begins with the nearest line of the author's file still on the stack (a tail
-- call leaves no line of its own: the call of the function that made it is named instead).
local positions = {
  {"plain", "local function f(o) local r = %s return r end\nf(%s)", 1},
  {"tail call", "local function f(o) return %s end\nf(%s)", 2},
  {"tail call, called through a tail call",
   "local function f(o) return %s end\nlocal function g(o) return f(o) end\ng(%s)", 3},
}
local mistakes = {
  {"a key code missing", "tqx.keyboard()", "o:key_pressed(nil)",
   "bad argument #1 to 'key_pressed' (number expected, got nil)"},
  {"the side where a number goes", "tqx.sound_pool(2)",
   "o:play_2d('x', 0, 0, 0, 'left', 0, false)",
   "bad argument #5 to 'play_2d' (number expected, got string)"},
  {"a method called with '.' and its object", "tqx.sound()", "o.preload(o, 'a.opus')",
   "bad argument #1 to 'preload' (table expected, got string)"},
  {"a method called with '.' on nothing", "tqx.sound()", "o.load('a.opus')",
   "bad argument #1 to 'load' (sound expected)"},
  {"a free function", "nil", "tqx.rest({})",
   "bad argument #1 to 'rest' (number expected, got table)"},
  {"a constructor", "nil", "tqx.timer('x')",
   "bad argument #1 to 'timer' (number expected, got string)"},
  {"an object of another class", "tqx.keyboard()", "tqx.fade(o)",
   "bad argument #1 to 'fade' (sound expected, got keyboard)"},
  {"a list that is no table", "nil", "tqx.create_menu({'a'}, 5)",
   "bad argument #2 to 'create_menu' (table expected, got number)"},
}
for _, m in ipairs(mistakes) do
  local what, object, call, message = m[1], m[2], m[3], m[4]
  for _, p in ipairs(positions) do
    local script = string.format(p[2], call, object)
    t.write_file("author.lua", script .. "\n")
    local ok, err = pcall(dofile, "author.lua")
    t.eq(ok, false, what .. ", " .. p[1] .. ": raises")
    t.eq(err, "author.lua:" .. p[3] .. ": " .. message, what .. ", " .. p[1])
  end
end
