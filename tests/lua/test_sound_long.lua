-- Long files through tqx.sound as scripts use them: their end is decoded only when first needed,
-- which no result may show: play, playing, pause, resume, stop, shared copies and preload.
local t = require("testlib")
local f = require("sound_fixtures")

f.require_audio()
local long = f.tone("long.opus", 6)

local s = tqx.sound()
t.eq(s:load(long), true, "load of a 6 s file")
s.gain = -6
t.eq(s.gain, -6, "gain set before its first play")
t.eq(s:play(), true, "play")
t.eq(s.playing, true, "playing at once")
tqx.rest(0.3)
t.eq(s.playing, true, "still playing after 0.3 s")
t.eq(s.gain, -6, "gain kept through the play")
t.eq(s:pause(), true, "pause")
t.eq(s.paused, true, "paused")
t.eq(s.playing, false, "not playing while paused")
t.eq(s:play(), true, "resume")
t.eq(s.playing, true, "playing again")
t.eq(s:stop(), true, "stop")
t.eq(s.playing, false, "not playing after stop")

-- A pause and a stop made before the rest of a file is decoded.
local p = tqx.sound()
local later = f.tone("later.opus", 6, 330)
t.eq(p:load(later), true, "load of another long file")
t.eq(p:play(), true, "play")
t.eq(p:pause(), true, "pause straight after the play")
t.eq(p.paused, true, "paused")
t.eq(p.playing, false, "not playing while paused")
t.eq(p:play(), true, "resume")
t.eq(p.playing, true, "playing after the resume")
t.eq(p:stop(), true, "stop")
t.eq(p.playing, false, "stopped")

-- Copies of one long file: each plays on its own, and one going leaves the other playing.
local a, b = tqx.sound(), tqx.sound()
local third = f.tone("third.opus", 5.5, 550)
t.eq(a:load(third), true, "first copy loads")
t.eq(b:load(third), true, "second copy loads")
a.loops = true
t.eq(a.loops, true, "loops set before the first play")
t.eq(a:play(), true, "first copy plays")
t.eq(b:play(), true, "second copy plays")
t.eq(a.playing and b.playing, true, "both playing")
b:stop()
t.eq(a.playing, true, "the first plays on when the second stops")
tqx.rest(5.8)
t.eq(a.playing, true, "a looping copy plays past its file's end")
a = nil
collectgarbage()
collectgarbage()
t.eq(b:play(), true, "the second copy plays after the first is gone")
t.eq(b.playing, true, "and is playing")
b:stop()

-- Preloaded files are whole at once.
local pre = tqx.sound()
local fourth = f.tone("fourth.opus", 6, 770)
pre:preload({fourth})
t.eq(pre.active, true, "preload leaves the object loaded")
t.eq(pre:play(), true, "a preloaded long file plays")
t.eq(pre.playing, true, "and is playing")
pre:stop()
