-- tqx.sound as scripts use it: results, clamps, the transport, bad files and shared samples.
local t = require("testlib")
local f = require("sound_fixtures")

f.require_audio()
local tone = f.tone("tone.opus", 0.6)
local long = f.tone("long.wav", 3)
local stereo = f.tone("stereo.wav", 0.6, 660, 2)
t.write_file("notes.ogg", "these are words, not sound\n")

-- Before any load every operation fails and nothing is stored.
local s = tqx.sound()
t.eq(s.active, false, "a new sound is not active")
s.gain = -10
t.eq(s.gain, 0, "gain set before a load fails and reads 0")
s.pan = 30
t.eq(s.pan, 0, "pan set before a load fails")
s.pitch = 150
t.eq(s.pitch, 100, "pitch set before a load fails")
s.loops = true
t.eq(s.loops, false, "loops set before a load fails")
t.eq(s:play(), false, "play before a load")
t.eq(s:pause(), false, "pause before a load")
t.eq(s:stop(), false, "stop before a load")
t.eq(s.playing, false, "playing before a load")
t.eq(s.paused, false, "paused before a load")

-- Bad names: failure results, nothing loaded.
t.eq(s:load("missing.opus"), false, "load of a missing file")
t.eq(s:load("notes.ogg"), false, "load of a file that is not audio")
t.eq(s:load(""), false, "load of an empty name")
t.eq(s:load(nil), false, "load of nil (the empty name)")
t.eq(s:load("."), false, "load of a directory")
t.eq(s.active, false, "still not active after failed loads")

-- A good load; mixer left out selects "default".
t.eq(s:load(tone), true, "load of an Ogg Opus file")
t.eq(s.active, true, "active after a load")
t.eq(s.gain, 0, "gain reads 0 after a load")

-- Clamps of the setters.
local clamps = {
  {"gain", 5, 0}, {"gain", -150, -100}, {"gain", -20, -20},
  {"pitch", 0, 1}, {"pitch", -3, 1}, {"pitch", 250, 250},
  {"pan", 250, 100}, {"pan", -250, -100}, {"pan", -12.5, -12.5},
}
for _, c in ipairs(clamps) do
  s[c[1]] = c[2]
  t.eq(s[c[1]], c[3], c[1] .. " = " .. c[2] .. " is stored as " .. c[3])
end
s.gain = 0 / 0
t.eq(s.gain, -20, "a NaN gain is refused and the old gain stays")
s.pitch = 1e12
t.eq(s.pitch, 1e12, "pitch has no upper limit as stored")
t.eq(s:play(), true, "a huge pitch plays (capped for the mixer) without harm")
tqx.rest(0.05)
s:stop()

-- A new load resets gain to 0 but keeps the stored pan and pitch.
s.pitch = 80
s.gain = -20
s.pan = 40
t.eq(s:load(stereo), true, "load of a stereo file")
t.eq(s.gain, 0, "gain reads 0 after a new load")
t.eq(s.pan, 40, "pan keeps its old value after a new load")
t.eq(s.pitch, 80, "pitch keeps its old value after a new load")

-- A failed load keeps the previous file loaded and playable.
for _, bad in ipairs({"missing.opus", "notes.ogg", ""}) do
  t.eq(s:load(bad), false, "load of " .. string.format("%q", bad))
  t.eq(s.active, true, "still active after loading " .. string.format("%q", bad))
  t.eq(s:play(), true, "the previous file still plays after loading " .. string.format("%q", bad))
  t.eq(s.playing, true, "and is playing")
  s:stop()
end

-- Transport.
t.eq(s:load(long), true, "load of a 3 s file")
t.eq(s:play(), true, "play")
t.eq(s.playing, true, "playing after play")
t.eq(s:pause(), true, "pause")
t.eq(s:pause(), true, "a second pause also succeeds")
t.eq(s.paused, true, "paused after pause")
t.eq(s.playing, false, "not playing while paused")
t.eq(s:play(), true, "play resumes")
t.eq(s.paused, false, "not paused after the resume")
t.eq(s.playing, true, "playing again")
t.eq(s:pause(), true, "pause again")
t.eq(s:stop(), true, "stop while paused")
t.eq(s.paused, true, "stop leaves paused set")
t.eq(s:play(), true, "play after pause and stop")
t.eq(s.paused, false, "which clears paused")
s:stop()
t.eq(s.playing, false, "stopped")

-- A resume carries on from where the pause left the sound: what played before the pause and
-- after the resume add up to the file's 3 s. Timed by the clock, not by counting rests, which a
-- busy machine stretches.
local clock = tqx.timer(0.001)
s:play()
local started = clock.count
tqx.rest(1.0)
s:pause()
local before_pause = clock.count - started
tqx.rest(0.3)
s:play()
local resumed = clock.count
while s.playing and clock.count - resumed < 4000 do tqx.rest(0.01) end
local after_resume = clock.count - resumed
t.truthy(after_resume > 1000 and math.abs(before_pause + after_resume - 3000) < 400,
  "after a resume the rest of a 3 s file plays (" .. before_pause .. " ms before the pause, " ..
  after_resume .. " ms after the resume)")

-- Looping.
t.eq(s:load(tone), true, "load a 0.6 s file")
s.loops = true
t.eq(s.loops, true, "loops set")
s:play()
tqx.rest(1.0)
t.eq(s.playing, true, "a looping 0.6 s file is still playing after 1 s")
s.loops = false
t.truthy(f.wait_until(function() return not s.playing end, 2), "with loops off it ends")

-- Objects share decoded files: one being collected leaves the other playing.
local a, b = tqx.sound(), tqx.sound()
t.eq(a:load(long), true, "first object loads the file")
t.eq(b:load(long), true, "second object loads the same file")
b:play()
a = nil
collectgarbage()
collectgarbage()
tqx.rest(0.1)
t.eq(b.playing, true, "collecting one object leaves the other playing")
b:stop()

-- A named mixer other than "default" works like it.
local m = tqx.sound()
t.eq(m:load(tone, "music"), true, "load onto a mixer named music")
t.eq(m:play(), true, "play on the music mixer")
t.eq(m.playing, true, "playing on the music mixer")
m:stop()

-- preload fills the cache and leaves the object holding the last file that loaded.
local p = tqx.sound()
p:preload({tone, "missing.opus", stereo, "notes.ogg"})
t.eq(p.active, true, "preload leaves a loaded file")
t.eq(p:play(), true, "which plays")
p:stop()
t.raises(function() p:preload("tone.opus") end, "table expected", "preload of a string")

-- Script errors: read-only properties and wrong types.
t.raises(function() s.playing = true end, "playing", "writing the read-only playing")
t.raises(function() s.active = true end, "active", "writing the read-only active")
t.raises(function() s.gain = "loud" end, "number expected", "a gain that is not a number")

-- Tearing down every object frees the graph; the next object builds it again.
s, b, m, p = nil, nil, nil, nil
collectgarbage()
collectgarbage()
local again = tqx.sound()
t.eq(again:load(tone), true, "a sound made after all others were collected loads")
t.eq(again:play(), true, "and plays")
t.eq(again.playing, true, "and is playing")
