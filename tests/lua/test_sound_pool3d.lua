-- The 3D sound pool as scripts use it: slot numbers, full pools, failed loads, stopping and
-- reuse, and the shared buffer cache and device seen through a file that disappears.
local t = require("testlib")

local function make_tone(name, seconds)
  local rc = t.run("timeout 20 sox -n -r 44100 -c 1 " .. name .. " synth " .. seconds ..
    " sine 600 gain -12 2>&1")
  t.eq(rc, 0, "making " .. name)
end

local function release(...)
  collectgarbage()
  collectgarbage()
end

-- tqx.rest needs the platform system, which the path queries start.
tqx.get_resources_path()

make_tone("tone.wav", 2)
make_tone("short.wav", 0.2)
t.write_file("text.txt", "not a sound\n")

-- sound3d is a type scripts meet, never one they make.
t.eq(type(tqx.sound3d), "table", "tqx.sound3d is published")
t.raises(function() return tqx.sound3d() end, "no constructor", "tqx.sound3d()")

do -- slots are handed out lowest first, -1 when full, and reused after a stop
  local pool = tqx.sound_pool3d(3)
  t.eq(pool:play_sound("tone.wav", 0, 1, 0), 0, "first play")
  t.eq(pool:play_sound("tone.wav", 1, 1, 0), 1, "second play")
  t.eq(pool:play_sound("tone.wav", -1, 1, 0), 2, "third play")
  t.eq(pool:play_sound("tone.wav", 0, 0, 0), -1, "a fourth play in a pool of three")
  t.eq(pool:stop_sound(1), true, "stopping slot 1")
  t.eq(pool:stop_sound(1), false, "stopping slot 1 again, now free")
  t.eq(pool:play_sound("tone.wav", 2, 2, 0), 1, "the next play takes the freed slot")
  t.eq(pool:set_sound_position(2, 5, 5, 0), true, "moving an occupied slot")
  for _, bad in ipairs({-1, 3, 100}) do
    t.eq(pool:stop_sound(bad), false, "stop_sound(" .. bad .. ")")
    t.eq(pool:set_sound_position(bad, 0, 0, 0), false, "set_sound_position(" .. bad .. ")")
  end
  pool:stop_all()
  t.eq(pool:set_sound_position(0, 0, 0, 0), false, "moving a slot after stop_all")
  t.eq(pool:play_sound("tone.wav", 0, 1, 0), 0, "after stop_all slot 0 is free")
  t.eq(pool:play_sound("tone.wav", 0, 1, 0), 1, "and slot 1")
  t.eq(pool:play_sound("tone.wav", 0, 1, 0), 2, "and slot 2")
  pool:stop_all()
end
release()

do -- a sound that has finished still holds its slot until it is stopped
  local pool = tqx.sound_pool3d(1)
  t.eq(pool:play_sound("short.wav", 0, 1, 0), 0, "playing a fifth of a second")
  tqx.rest(0.6)
  t.eq(pool:play_sound("short.wav", 0, 1, 0), -1, "the finished sound still holds slot 0")
  t.eq(pool:stop_sound(0), true, "stopping the finished sound")
  t.eq(pool:play_sound("short.wav", 0, 1, 0), 0, "slot 0 free again")
end
release()

do -- a failed load is -1 and leaves the slot free
  local pool = tqx.sound_pool3d(2)
  t.eq(pool:play_sound("missing.wav", 0, 1, 0), -1, "a missing file")
  t.eq(pool:play_sound("text.txt", 0, 1, 0), -1, "a file that is no sound")
  t.eq(pool:play_sound("", 0, 1, 0), -1, "an empty name")
  t.eq(pool:play_sound("tone.wav", 0, 1, 0), 0, "a good file still gets slot 0")
end
release()

do -- more slots than OpenAL has sources (256 by default): the plays beyond them are -1
  local pool = tqx.sound_pool3d(300)
  local results = {}
  for i = 1, 300 do results[i] = pool:play_sound("short.wav", i % 5, 1, 0) end
  local got = 0
  while results[got + 1] == got do got = got + 1 end
  t.truthy(got >= 100, "at least 100 sounds at once (got " .. got .. ")")
  for i = got + 1, 300 do t.eq(results[i], -1, "play " .. i .. " once the sources ran out") end
  pool:stop_all()
  t.eq(pool:play_sound("short.wav", 0, 1, 0), 0, "after stop_all the sources are back")
end
release()

do -- pools without slots
  for _, size in ipairs({0, -4}) do
    local pool = tqx.sound_pool3d(size)
    t.eq(pool:play_sound("tone.wav", 0, 1, 0), -1, "play in a pool of size " .. size)
    t.eq(pool:stop_sound(0), false, "stop_sound(0) in a pool of size " .. size)
  end
end
release()

-- The cache: once a file is loaded, later loads of that name need neither the file nor a
-- decode while the device stays open. Removing the file shows which loads were served from it.
do
  local a, b = tqx.sound_pool3d(5), tqx.sound_pool3d(1)
  make_tone("cached.wav", 1)
  t.eq(a:play_sound("cached.wav", 0, 1, 0), 0, "first load of cached.wav")
  assert(os.remove("cached.wav"))
  for slot = 1, 4 do
    t.eq(a:play_sound("cached.wav", slot, 1, 0), slot, "cached.wav again in slot " .. slot)
  end
  t.eq(b:play_sound("cached.wav", 0, 1, 0), 0, "another pool shares the buffer")
end
release()
-- Every 3D sound is gone: the device closed and took the cache with it.
do
  local pool = tqx.sound_pool3d(1)
  t.eq(pool:play_sound("cached.wav", 0, 1, 0), -1, "cached.wav after the device closed")
end
release()

do -- an empty pool keeps the device (and so the cache) open while it lives
  local keeper = tqx.sound_pool3d(0)
  make_tone("kept.wav", 1)
  local user = tqx.sound_pool3d(1)
  t.eq(user:play_sound("kept.wav", 0, 1, 0), 0, "loading kept.wav")
  assert(os.remove("kept.wav"))
  user = nil
  release()
  local later = tqx.sound_pool3d(1)
  t.eq(later:play_sound("kept.wav", 0, 1, 0), 0, "kept.wav still cached while the empty pool lives")
  later, keeper = nil, nil
end
release()
do
  local pool = tqx.sound_pool3d(1)
  t.eq(pool:play_sound("kept.wav", 0, 1, 0), -1, "kept.wav once the empty pool is gone too")
end
release()

do -- every slot a pool promises can hold a live sound, beyond OpenAL's usual 255 sources
  local function fill(pool, n, what)
    local got = {}
    for i = 1, n do got[#got + 1] = pool:play_sound("tone.wav", i % 20 - 10, 5, 0) end
    local in_order = true
    for i = 1, n do in_order = in_order and got[i] == i - 1 end
    t.eq(in_order, true, what .. ": slots 0 to " .. (n - 1) .. " in order")
  end
  local big = tqx.sound_pool3d(1000)
  fill(big, 1000, "a pool of 1000")
  t.eq(big:play_sound("tone.wav", 0, 1, 0), -1, "the 1001st play finds the pool full")
  -- A second pool made while the first one's sounds play: the open device makes room.
  local more = tqx.sound_pool3d(300)
  fill(more, 300, "a pool of 300 beside it")
  -- Switching HRTF resets the device; the room stays.
  t.eq(big:set_hrtf(true, ""), true, "HRTF on")
  big:stop_all()
  fill(big, 1000, "the pool of 1000 refilled with HRTF on")
  t.eq(big:set_hrtf(false, ""), true, "HRTF off")
  big, more = nil, nil
end
release()

do -- the listener and HRTF are shared: any pool changes them for all
  local pool = tqx.sound_pool3d(1)
  t.eq(pool:set_listener_position(3, -2, 1), true, "set_listener_position")
  t.eq(pool:set_listener_ori(0, 1, 0, 0, 0, 1), true, "set_listener_ori")
  t.eq(pool:set_hrtf(true, "no data set has this name"), false, "set_hrtf with an unknown name")
  -- Integer arguments also come as numeric strings.
  t.eq(pool:play_sound("tone.wav", "1", "2", "0"), 0, "a position given as strings")
end
release()

do -- for games: looping plays, a playing query, gain, the file's length
  local pool = tqx.sound_pool3d(3)
  t.eq(pool.frees_finished, false, "a new pool keeps finished sounds")
  local loop = pool:play_sound_looping("short.wav", 0, 1, 0)
  local once = pool:play_sound("short.wav", 1, 1, 0)
  t.eq(loop, 0, "a looping play takes the lowest slot")
  t.eq(once, 1, "a one-shot the next")
  t.eq(pool:sound_is_playing(once), true, "the one-shot plays at first")
  tqx.rest(0.6)
  t.eq(pool:sound_is_playing(loop), true, "the looping sound still plays after three times its length")
  t.eq(pool:sound_is_playing(once), false, "the one-shot has finished")
  t.eq(pool:stop_sound(once), true, "the finished one-shot held its slot")
  t.eq(pool:sound_is_playing(once), false, "a free slot is not playing")
  for _, bad in ipairs({-1, 3}) do
    t.eq(pool:sound_is_playing(bad), false, "sound_is_playing(" .. bad .. ")")
    t.eq(pool:set_sound_gain(bad, -6), false, "set_sound_gain(" .. bad .. ")")
    t.eq(pool:sound_length(bad), -1, "sound_length(" .. bad .. ")")
  end
  t.near(pool:sound_length(loop), 0.2, 0.001, "the length of a fifth of a second")
  local long = pool:play_sound("tone.wav", 0, 1, 0)
  t.near(pool:sound_length(long), 2, 0.001, "the length of two seconds")
  for _, gain in ipairs({-6, 0, -100, -250, 12}) do
    t.eq(pool:set_sound_gain(long, gain), true, "set_sound_gain(" .. gain .. ")")
  end
  t.eq(pool:stop_sound(loop), true, "a looping sound stops")
  t.eq(pool:sound_is_playing(loop), false, "and is no longer playing")
  pool:stop_all()
end
release()

do -- frees_finished: a finished one-shot gives up its slot to the next play; loops never do
  local pool = tqx.sound_pool3d(2)
  pool.frees_finished = true
  t.eq(pool.frees_finished, true, "frees_finished is set")
  t.eq(pool:play_sound_looping("short.wav", 0, 1, 0), 0, "a loop in slot 0")
  t.eq(pool:play_sound("short.wav", 0, 1, 0), 1, "a one-shot in slot 1")
  t.eq(pool:play_sound("short.wav", 0, 1, 0), -1, "both slots taken while it plays")
  tqx.rest(0.6)
  t.eq(pool:play_sound("short.wav", 0, 1, 0), 1, "the finished one-shot's slot is taken again")
  t.eq(pool:sound_is_playing(0), true, "the loop kept its slot and plays on")
  pool.frees_finished = false
  tqx.rest(0.6)
  t.eq(pool:play_sound("short.wav", 0, 1, 0), -1, "switched off, finished sounds keep their slots")
end
release()

print("ok: sound_pool3d slots, failures, cache and device lifetime")
