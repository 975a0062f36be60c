-- tqx.sound_pool as scripts use it: handles and their reuse, full pools, the cut-off distance,
-- pausing and resuming, what cleaning keeps, and the tuning properties.
local t = require("testlib")
local f = require("sound_fixtures")

f.require_audio()
local blip = f.tone("blip.opus", 0.2)
local long = f.tone("long.wav", 3)
local loop = f.tone("loop.wav", 0.5, 330)

local function finished(pool, handles)
  return f.wait_until(function()
    for _, h in ipairs(handles) do if pool:sound_is_playing(h) then return false end end
    return true
  end, 3)
end

-- Slot counts: 0 or less gives 100.
for _, n in ipairs({0, -5}) do
  local pool = tqx.sound_pool(n)
  for i = 0, 99 do t.eq(pool:play_stationary(long, false), i, "pool(" .. n .. ") slot " .. i) end
  t.eq(pool:play_stationary(long, false), -1, "pool(" .. n .. ") has exactly 100 slots")
  pool:destroy_all()
end

-- Three slots: a fourth one-shot while three play gets -1, and no slot is evicted.
local pool = tqx.sound_pool(3)
local hs = {pool:play_stationary(blip, false), pool:play_2d(blip, 0, 0, 0, 1, 1, false),
  pool:play_1d(blip, 0, -2, false)}
t.same_list(hs, {0, 1, 2}, "handles of the first three plays")
t.eq(pool:play_3d(blip, 0, 0, 0, 0, 1, 1, 1, false), -1, "a fourth play in a full pool")
for _, h in ipairs(hs) do t.eq(pool:sound_is_playing(h), true, "slot " .. h .. " still playing") end

-- Finished one-shots free their handles; the next play takes the lowest one.
t.truthy(finished(pool, hs), "the three one-shots end")
t.eq(pool:play_2d(blip, 0, 0, 0, 3, 0, false), 0, "the next play reuses handle 0")
t.eq(pool:play_2d(long, 0, 0, 0, 3, 0, false), 1, "and then handle 1")
pool:destroy_all()

-- A missing or broken file: -1, and the slot stays free.
t.write_file("notes.ogg", "not a sound\n")
t.eq(pool:play_2d("missing.opus", 0, 0, 0, 1, 0, false), -1, "play of a missing file")
t.eq(pool:play_stationary("notes.ogg", true), -1, "play of a file that is not audio")
t.eq(pool:play_1d("", 0, 1, true), -1, "play of an empty name")
t.eq(pool:sound_is_active(0), false, "the failed plays left slot 0 empty")
t.eq(pool:play_stationary(blip, false), 0, "which the next play takes")
pool:destroy_all()

-- Invalid handles.
for _, h in ipairs({-1, 3, 1000, 0}) do
  t.eq(pool:sound_is_active(h), false, "sound_is_active(" .. h .. ") on an empty pool")
  t.eq(pool:sound_is_playing(h), false, "sound_is_playing(" .. h .. ")")
  t.eq(pool:pause_sound(h), false, "pause_sound(" .. h .. ")")
  t.eq(pool:resume_sound(h), false, "resume_sound(" .. h .. ")")
  t.eq(pool:destroy_sound(h), false, "destroy_sound(" .. h .. ")")
  t.eq(pool:update_sound_2d(h, 1, 1), false, "update_sound_2d(" .. h .. ")")
  t.eq(pool:update_sound_range_1d(h, 1, 1), false, "update_sound_range_1d(" .. h .. ")")
  t.eq(pool:update_sound_start_values(h, 0, 0, 100), false, "update_sound_start_values(" .. h .. ")")
end

-- max_distance: one-shots beyond it get -2, looping ones wait and start when the listener comes.
local far = tqx.sound_pool(10)
far.max_distance = 10
t.eq(far:play_2d(blip, 0, 0, 0, 11, 0, false), -2, "a one-shot 11 away with max_distance 10")
t.eq(far:sound_is_active(0), false, "its slot was released")
t.eq(far:play_2d(long, 0, 0, 0, 3, 4, false) >= 0, true, "a one-shot 7 away along the axes plays")
far.max_distance = 6
t.eq(far:play_2d(blip, 0, 0, 0, 3, 4, false), -2,
  "a one-shot at (3, 4) is 7 away for the cut-off although attenuated as 5 away")
far.max_distance = 10
t.eq(far:play_2d(long, 0, 0, 0, 10, 0, false) >= 0, true, "a one-shot exactly at max_distance plays")
t.eq(far:play_1d(long, 0, 10.9, false) >= 0, true, "a source at 10.9 is taken as 10 and plays")
t.eq(far:play_1d(long, 0, -10.9, false) >= 0, true, "a source at -10.9 is taken as -10 and plays")
t.eq(far:play_1d(blip, 0.9, 11, false), -2, "a listener at 0.9 is taken as 0: 11 away")
far:destroy_all()

local h = far:play_2d(loop, 0, 0, 0, 11, 0, true)
t.eq(h, 0, "a looping sound 11 away gets a handle")
t.eq(far:sound_is_active(h), true, "it is active (looping)")
t.eq(far:sound_is_playing(h), false, "but silent while out of range")
far:update_listener_2d(1, 0, 0)
t.eq(far:sound_is_playing(h), true, "it starts when the listener comes within 10")
far:update_listener_2d(0, 0, 0)
t.eq(far:sound_is_playing(h), false, "one unit beyond it is swapped out")
t.eq(far:sound_is_active(h), true, "but keeps its slot")
far:update_listener_2d(1, 0, 90)
t.eq(far:sound_is_playing(h), true, "and restarts when the listener is back at 10")
far:update_sound_2d(h, 30, 0)
t.eq(far:sound_is_playing(h), false, "moving the source away silences it too")
far:update_sound_2d(h, 5, 0)
t.eq(far:sound_is_playing(h), true, "moving it back starts it again")
far:update_sound_range_2d(h, 0, 0, 0, 0)
t.eq(far:sound_is_playing(h), true, "a range change runs the same update")
far:destroy_all()

-- Pausing and resuming.
local p = tqx.sound_pool(5)
local one = p:play_stationary(blip, false)
t.truthy(finished(p, {one}), "a one-shot ends")
t.eq(p:pause_sound(one), false, "pause of a finished one-shot (not active)")
local a = p:play_2d(long, 0, 0, 0, 2, 0, false)
t.eq(p:resume_sound(a), false, "resume of a slot never paused")
t.eq(p:pause_sound(a), true, "pause of a playing one-shot")
t.eq(p:pause_sound(a), false, "a second pause")
t.eq(p:sound_is_active(a), false, "a paused one-shot is not active")
t.eq(p:sound_is_playing(a), false, "nor playing")
p:update_listener_2d(0, 0, 0)
t.eq(p:resume_sound(a), true, "cleaning spared the paused one-shot: it resumes")
t.eq(p:sound_is_playing(a), true, "playing again after the resume")
t.eq(p:resume_sound(a), false, "a second resume")
local l = p:play_2d(loop, 0, 0, 0, -2, 0, true)
p:pause_all()
t.eq(p:sound_is_playing(a), false, "pause_all pauses the one-shot")
t.eq(p:sound_is_playing(l), false, "and the looping sound")
t.eq(p:sound_is_active(l), true, "a paused looping sound is still active")
p:resume_all()
t.eq(p:sound_is_playing(a), true, "resume_all resumes the one-shot")
t.eq(p:sound_is_playing(l), true, "and the looping sound")
p:destroy_all()

-- A paused one-shot beyond max_distance at resume time is dropped.
p.max_distance = 10
a = p:play_2d(long, 0, 0, 0, 5, 0, false)
p:pause_sound(a)
p:update_listener_2d(-20, 0, 0)
t.eq(p:resume_sound(a), true, "resume of a one-shot now out of range")
t.eq(p:sound_is_active(a), false, "leaves its slot empty")
-- A paused looping sound resumed out of range keeps its slot and restarts when the listener
-- comes back, as it does when the listener walks away from one that was playing.
p:update_listener_2d(0, 0, 0)
l = p:play_2d(loop, 0, 0, 0, 5, 0, true)
t.eq(p:pause_sound(l), true, "pause a looping sound")
p:update_listener_2d(-20, 0, 0)
t.eq(p:resume_sound(l), true, "resume it while out of range")
t.eq(p:sound_is_active(l), true, "it keeps its slot")
t.eq(p:sound_is_playing(l), false, "silent while out of range")
p:update_listener_2d(0, 0, 0)
t.eq(p:sound_is_playing(l), true, "it restarts when the listener returns")
t.eq(p:pause_sound(l), true, "and can be paused again")
p:destroy_all()
p.max_distance = 0

-- Cleaning keeps persistent and looping slots; destroy_all removes them too.
local keep = p:play_stationary_extended(blip, false, 0, 0, 100, true)
local circle = p:play_stationary(loop, true)
t.truthy(f.wait_until(function() return not p:sound_is_playing(keep) end, 3), "the persistent one-shot ends")
p:update_listener_2d(3, 3, 0)
local others = {}
for i = 1, 3 do others[i] = p:play_stationary(long, false) end
t.same_list(others, {2, 3, 4}, "new plays skip the persistent and the looping slot")
t.eq(p:play_stationary(blip, false), -1, "and the pool is full")
t.eq(p:sound_is_active(circle), true, "the looping slot lives on")
t.eq(p:destroy_sound(keep), true, "the finished persistent slot is still a valid handle")
t.eq(p:destroy_sound(keep), false, "until it is destroyed")
p:destroy_all()
for i = 0, 4 do t.eq(p:sound_is_active(i), false, "destroy_all emptied slot " .. i) end
t.eq(p:play_stationary(blip, false), 0, "and the slots are free again")
p:destroy_all()

-- Start values and the stationary form.
local st = p:play_stationary_extended(loop, true, -30, -12, 150, false)
t.eq(p:sound_is_playing(st), true, "a stationary looping sound with start values plays")
t.eq(p:update_sound_start_values(st, 20, -3, 90), true, "new start values on a valid slot")
p:destroy_all()

-- Tuning properties: defaults, writes, and floats stored as floats.
local q = tqx.sound_pool(2)
t.eq(q.max_distance, 0, "max_distance default")
t.eq(q.pan_step, 1, "pan_step default")
t.eq(q.volume_step, 1, "volume_step default")
t.eq(q.behind_pitch_decrease, 0.5, "behind_pitch_decrease default")
t.eq(q.behind_volume_decrease, 5, "behind_volume_decrease default")
t.eq(q.above_pitch, 5, "above_pitch default")
q.max_distance = 12.5
t.eq(q.max_distance, 12.5, "max_distance is a double")
q.pan_step = 0.1
t.near(q.pan_step, 0.1, 1e-7, "pan_step is stored as a float")
t.truthy(q.pan_step ~= 0.1, "pan_step keeps float precision only")
t.raises(function() q.volume_step = "loud" end, "number expected", "a tuning value that is not a number")
t.raises(function() tqx.sound_pool() end, "number expected", "a pool needs its slot count")
