-- The minigame kit's helpers as a game calls them: clocks that wait out help together, the
-- scheduler, the mover and its zone, 3D one-shots, plurals and scores, the sorted sound list, the
-- round guard and the trace. Keys and speech are stand-ins the test scripts.
local t = require("testlib")
package.path = os.getenv("TEST_SRC_DIR") .. "/extras/?;" .. package.path
local kit = require("kit.minigame")
local keys = tqx.keys

-- tqx.rest needs the platform system, which the path queries start.
tqx.get_resources_path()

-- A keyboard whose presses come from a script: press(code, after_ms) makes key_pressed(code)
-- true once, after_ms after it was set.
local function scripted_keyboard()
  local clock = tqx.timer(0.001)
  local due = {}
  local k = {cleared = 0}
  function k.press(code, after_ms) due[#due + 1] = {code = code, at = clock.count + after_ms} end
  function k:key_pressed(code)
    for i, d in ipairs(due) do
      if d.code == code and clock.count >= d.at then
        table.remove(due, i)
        return true
      end
    end
    return false
  end
  -- Nothing is held: the scripted presses are all press and release.
  function k:key_down() return false end
  function k:clear() self.cleared = self.cleared + 1 end
  return k
end
local said = {}
sr = {speak_any = function(_, text) said[#said + 1] = "queue: " .. text return true end,
  speak_any_interrupt = function(_, text) said[#said + 1] = "say: " .. text return true end,
  speaking = function() return false end}

do -- plurals and scores
  local cases = {
    {kit.plural(1, "knock"), "1 knock"}, {kit.plural(0, "knock"), "0 knocks"},
    {kit.plural(3, "knock"), "3 knocks"}, {kit.plural(2, "mouse", "mice"), "2 mice"},
    {kit.plural(1, "mouse", "mice"), "1 mouse"}, {kit.score(2, 5, "knock"), "2 of 5 knocks"},
    {kit.score(1, 1, "owl"), "1 of 1 owl"}, {kit.score(0, 1, "owl"), "0 of 1 owl"},
  }
  for i, c in ipairs(cases) do t.eq(c[1], c[2], "plural/score case " .. i) end
end

do -- every kit clock and the given timer stand still during help; Enter goes on
  kb = scripted_keyboard()
  local round, step = kit.clock(), kit.clock()
  local timer = tqx.timer(0.001)
  tqx.rest(0.2)
  local before = {round:ms(), step:ms(), timer.count}
  kb.press(keys.KEY_ENTER, 500)
  said = {}
  t.eq(kit.help_break("Catch the moths.", timer, nil), true, "Enter goes on")
  local after = {round:ms(), step:ms(), timer.count}
  for i, name in ipairs({"the round's kit clock", "a second kit clock", "the given timer"}) do
    t.truthy(after[i] - before[i] < 100, name .. " stood still through half a second of help (" ..
      before[i] .. " -> " .. after[i] .. ")")
  end
  t.eq(kb.cleared, 1, "keys pressed during help are forgotten")
  t.eq(said[1], "say: Catch the moths.", "the help is read")
  t.eq(said[2], "queue: Hold escape for 2 seconds to leave any game.", "then the way out")
  t.eq(said[3], "queue: Paused. Press enter to go on.", "then the pause is told")
  t.eq(said[#said], "say: Go on.", "going on is told")
  round:reset()
  t.truthy(round:ms() < 50, "a kit clock resets")
end

do -- the round guard: nothing pressed goes on; Escape leaves and destroys the pool's sounds
  local destroyed = 0
  -- An object, as a pool is (a plain table would be taken for a list of pools).
  local pool = setmetatable({destroy_all = function() destroyed = destroyed + 1 end,
    pause_all = function() end, resume_all = function() end}, {})
  kb = scripted_keyboard()
  t.eq(kit.round_guard("help", nil, pool), true, "no key: the round goes on")
  kb.press(keys.KEY_ESCAPE, 0)
  t.eq(kit.round_guard("help", nil, pool), false, "Escape leaves")
  t.eq(destroyed, 1, "the pool's sounds are destroyed")
  kb.press(keys.KEY_F1, 0)
  kb.press(keys.KEY_ESCAPE, 100)
  t.eq(kit.round_guard("help", nil, pool), false, "Escape during help leaves")
  t.eq(destroyed, 2, "the pool's sounds are destroyed again")
  kb.press(keys.KEY_H, 0)
  kb.press(keys.KEY_ENTER, 100)
  t.eq(kit.round_guard("help", nil, pool), true, "Enter after help goes on")
  t.eq(destroyed, 2, "and keeps the sounds")
end

do -- the scheduler: after, every, cancel, earliest first
  local jobs = kit.scheduler()
  local ran = {}
  jobs:after(150, function() ran[#ran + 1] = "b" end)
  jobs:after(50, function() ran[#ran + 1] = "a" end)
  local cancelled = jobs:after(100, function() ran[#ran + 1] = "never" end)
  local ticks = 0
  jobs:every(60, function() ticks = ticks + 1 return ticks < 3 end)
  t.eq(jobs:cancel(cancelled), true, "a job is cancelled")
  t.eq(jobs:cancel(cancelled), false, "and only once")
  jobs:run()
  t.eq(#ran, 0, "nothing is due at once")
  local clock = tqx.timer(0.001)
  while clock.count < 400 do
    jobs:run()
    tqx.rest(0.005)
  end
  t.same_list(ran, {"a", "b"}, "the jobs ran once each, earliest first")
  t.eq(ticks, 3, "a repeating job ran until it answered false")
  t.eq(jobs:count(), 0, "nothing is left")
end

do -- the mover: a straight line at a speed, the zone entered and left, the end reached
  local placed = {}
  local pool = {update_sound_2d = function(_, slot, x, y) placed[#placed + 1] = {slot, x, y} end}
  local events = {}
  local m = kit.mover{pool = pool, slot = 4, from = {-10, 5}, to = {10, 5}, speed = 50,
    zone = {1, 0, -1, 10}, on_enter = function() events[#events + 1] = "enter" end,
    on_leave = function() events[#events + 1] = "leave" end,
    on_arrive = function() events[#events + 1] = "arrive" end}
  t.eq(placed[1][1], 4, "the mover places its slot at once")
  t.eq(placed[1][2], -10, "at the start")
  local clock = tqx.timer(0.001)
  local moving = true
  while moving and clock.count < 2000 do
    moving = m:update()
    tqx.rest(0.005)
  end
  t.eq(moving, false, "the mover arrives")
  t.truthy(clock.count >= 380 and clock.count < 1000, "20 units at 50 a second take 0.4 s (" ..
    clock.count .. " ms)")
  t.same_list(events, {"enter", "leave", "arrive"}, "the zone is entered, left, then the end")
  t.eq(placed[#placed][2], 10, "the last place is the end")
  t.eq(placed[#placed][3], 5, "on the line")
  t.eq(m:update(), false, "an arrived mover stays put")
end

do -- 3D one-shots free their slots
  local pool = tqx.sound_pool3d(1)
  t.eq(t.run("timeout 20 sox -n -r 44100 -c 1 blip.wav synth 0.1 sine 700 gain -12 2>&1"), 0,
    "making blip.wav")
  t.eq(kit.play_once_3d(pool, "blip.wav", 0, 1, 0), 0, "a one-shot in the only slot")
  tqx.rest(0.4)
  t.eq(kit.play_once_3d(pool, "blip.wav", 0, 1, 0), 0, "the slot is free again once it played")
  pool:stop_all()
end

do -- the learn-sounds list: sorted by name, the shell's naming rules
  assert(os.execute("mkdir -p sounds/moths"))
  for _, f in ipairs({"wing-flap.opus", "lantern.opus", "night-music.opus", "tick-.opus",
      "big-moth.opus"}) do
    t.write_file("sounds/moths/" .. f, "")
  end
  local names = {}
  for i, entry in ipairs(kit.sound_names("moths")) do names[i] = entry.name .. "=" .. entry.file end
  t.same_list(names, {"big moth=sounds/moths/big-moth.opus", "lantern=sounds/moths/lantern.opus",
    "wing flap=sounds/moths/wing-flap.opus"}, "sorted, named, music and '-' files left out")
end

do -- the trace: lines to the file GLOAM_MANOR_TRACE names, only then
  kit.trace("not written anywhere")
  t.eq(io.open("trace.txt", "r"), nil, "no trace file without the setting")
end

-- The pitfalls an author met first, each now mended or told where it happens.

do -- the Enter that chose a menu item does not also start the round: introduce hears only later keys
  kb = scripted_keyboard()
  local clear = kb.clear
  function kb:clear()
    clear(self)
    self.press = nil
  end
  kb.press(keys.KEY_ENTER, 0)
  tqx.rest(0.02)
  local due_escape = tqx.timer(0.001)
  -- A key arriving after the instructions begin: Escape, 100 ms on.
  local pressed = kb.key_pressed
  function kb:key_pressed(code)
    if code == keys.KEY_ESCAPE and due_escape.count >= 100 then return true end
    if self.cleared == 0 then return pressed(self, code) end
    return false
  end
  t.eq(kit.introduce("Sweep."), false, "the earlier Enter did not start the round; Escape left")
  t.eq(kb.cleared, 1, "introduce forgot the keys pressed before it")
end

do -- a scheduler after a stall: a repeat that missed its times runs once, then keeps its rhythm
  local jobs = kit.scheduler()
  local runs = {}
  local clock = tqx.timer(0.001)
  jobs:every(100, function() runs[#runs + 1] = clock.count end)
  tqx.rest(0.55)
  jobs:run()
  t.eq(#runs, 1, "5 missed spiders come as one, not in a burst")
  while clock.count < 800 do
    jobs:run()
    tqx.rest(0.005)
  end
  t.eq(#runs, 3, "then one each period: at 600 and 700 ms")
  t.truthy(runs[2] >= 600 and runs[2] < 680, "the next on its own time (" .. runs[2] .. " ms)")
end

do -- making a mover calls nothing: a sound starting in the zone is entered at the first update
  local events = {}
  local pool = {update_sound_2d = function() end}
  local m = kit.mover{pool = pool, slot = 1, from = {0, 0}, to = {10, 0}, speed = 10,
    zone = {-1, -1, 1, 1}, on_enter = function() events[#events + 1] = "enter" end}
  t.eq(#events, 0, "no on_enter while the mover is made")
  m:update()
  t.same_list(events, {"enter"}, "on_enter at the first update")
end

do -- announce leaves the caller's lines as they were; say speaks a number
  local shown
  show_message = function(lines) shown = lines end
  local lines = {"3 webs swept."}
  kit.announce(lines, nil, false)
  t.eq(lines[1], "3 webs swept.", "the caller's first line is unchanged")
  t.eq(shown[1], "You won! 3 webs swept.", "the reader gets the verdict first")
  said = {}
  kit.say(42)
  kit.queue(7.5)
  t.same_list(said, {"say: 42", "queue: 7.5"}, "numbers are said as their text")
end

do -- a sound that is not there is an error at the author's line, not a silence
  local pool = tqx.sound_pool(2)
  local sounds = {miss = "sounds/x/miss.opus"}
  local ok, err = pcall(function() return pool:play_stationary(sounds.mis, false) end)
  t.eq(ok, false, "a nil sound is an error")
  t.truthy(tostring(err):match("test_kit%.lua:%d+: bad argument #1 to 'play_stationary' " ..
    "%(string expected, got nil%)"), "naming the caller's line: " .. tostring(err))
  local sound = kit.sounds("x")
  ok, err = pcall(function()
    local path = sound(sounds.mis)
    return path
  end)
  t.truthy(not ok and tostring(err):match("test_kit%.lua:%d+: a sound's name must be text, " ..
    "got nil"), "kit.sounds names the caller's line: " .. tostring(err))
end

do -- kit.save and kit.load: the game's own file, written whole, bounded; the best score
  json = require("dkjson")
  local minigame_file = require("minigame_file")
  t.eq(select(2, kit.save("rounds", 1)), "no game is running", "nothing saved outside a game")
  minigame_file.starting("cobweb_test")
  t.eq(kit.load("rounds"), nil, "nothing saved yet")
  t.eq(kit.save("rounds", 3), true, "a number is saved")
  t.eq(kit.save("names", {"ann", "bo"}), true, "a table is saved")
  t.eq(kit.load("rounds"), 3, "and loaded")
  t.same_list(kit.load("names"), {"ann", "bo"}, "beside the other")
  local file = tqx.get_data_path("3QX Solutions", "Gloam Manor") .. "saves/cobweb_test/saved.json"
  t.eq(io.open(file .. ".new", "r"), nil, "no half-written file is left")
  local ok, why = kit.save("huge", string.rep("x", 300 * 1024))
  t.eq(ok, false, "more than 256 KiB is refused")
  t.eq(why, "too much to save", "with its reason")
  t.eq(kit.load("rounds"), 3, "and what was saved is kept")
  t.eq(kit.load("huge"), nil, "the refused value is not kept")
  t.same_list({kit.best("best", 5)}, {5, true}, "a first score is the best")
  t.same_list({kit.best("best", 4)}, {5, false}, "a lower one is not")
  t.same_list({kit.best("best", 9)}, {9, true}, "a higher one is")
  t.same_list({kit.best("fastest", 30, true)}, {30, true}, "lower wins when asked")
  t.same_list({kit.best("fastest", 25, true)}, {25, true}, "a faster time is the best")
  t.eq(type(kit.version), "number", "the kit has a version")
  t.eq(tqx.version, 3, "and so has the namespace")
  minigame_file.starting(nil)
end

print("ok: the kit's helpers")
