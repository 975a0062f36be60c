-- The sound player functions of tqx: fades, blocking playback and engine-owned one-shots.
local t = require("testlib")
local f = require("sound_fixtures")

f.require_audio()
local blip = f.tone("blip.opus", 0.2)
local long = f.tone("long.wav", 4)

local s = tqx.sound()
t.eq(s:load(long), true, "load")

-- The script fade: from 0 dB to -50 dB in 500 steps, then stopped.
s.gain = -30
s:play()
tqx.fade(s)
t.eq(s.playing, false, "tqx.fade leaves the sound stopped")
t.near(s.gain, -50, 1e-9, "tqx.fade ends at about -50 dB")

s:play()
tqx.fade_extended(s, -20, 0, 1)
t.eq(s.playing, false, "fade_extended stops the sound")
t.near(s.gain, 0, 1e-9, "a fade from -20 up to 0 ends at 0 dB")

-- 0.3 s is 61 steps: the float 0.3 over 0.005 is a hair above 60.
s:play()
tqx.fade_extended(s, 0, -6, 0.3)
t.near(s.gain, -6.1, 1e-4, "a 0.3 s fade takes 61 steps of -6/60")

local cases = {
  {"no time", 5, -10, 0, 0},
  {"negative time", -5, -10, -1, -5},
}
for _, c in ipairs(cases) do
  s:play()
  tqx.fade_extended(s, c[2], c[3], c[4])
  t.eq(s.playing, false, "fade_extended with " .. c[1] .. " stops at once")
  t.eq(s.gain, c[5], "fade_extended with " .. c[1] .. " leaves the (clamped) start gain")
end
tqx.fade_extended(s, -10.7, -3.2, 0.01)
t.near(s.gain, -3, 1e-6, "start and end are taken as whole numbers")

tqx.fade(nil)
tqx.fade_extended(nil, 0, -10, 0.5)
local unloaded = tqx.sound()
tqx.fade_extended(unloaded, -10, -20, 0.02)
t.eq(unloaded.gain, 0, "a fade of an unloaded sound changes nothing")
t.raises(function() tqx.fade_extended(s, "loud", 0, 1) end, "number expected", "a start that is not a number")
t.raises(function() tqx.fade(5) end, "sound", "tqx.fade of a number")

-- Blocking playback shows no result to a script.
t.eq(tqx.play_sound_wait("missing.opus"), nil, "play_sound_wait of a missing file returns nothing")
t.eq(tqx.play_sound_wait(""), nil, "play_sound_wait of an empty name returns nothing")
local b = tqx.sound()
b:load(blip)
t.eq(tqx.play_sound_wait_loaded(b), nil, "play_sound_wait_loaded returns nothing")
t.eq(b.playing, false, "and returns once the sound has ended")
tqx.play_sound_wait_loaded(nil)
tqx.play_sound_wait_loaded(unloaded)

-- One-shots owned by the engine.
t.eq(tqx.play_sound(blip), true, "play_sound of a file")
t.eq(tqx.play_sound("missing.opus"), false, "play_sound of a missing file")
t.eq(tqx.play_sound(""), false, "play_sound of an empty name")
for i = 1, 10 do t.eq(tqx.play_sound(blip), true, "one-shot " .. i) end
tqx.rest(0.4)
t.eq(tqx.play_sound(long), true, "a one-shot after the others ended")
-- The script returns while that one plays: the teardown frees it.
