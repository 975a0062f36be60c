-- Test sounds made on the spot with sox and ffmpeg: tones, mono or stereo, WAV or Ogg Opus.
local t = require("testlib")
local f = {}

-- tone(name, seconds [, hz [, channels]]): writes name (".opus" is encoded from a WAV); returns it.
function f.tone(name, seconds, hz, channels)
  hz = hz or 440
  channels = channels or 1
  local opus = name:match("%.opus$") ~= nil
  local wav = opus and (name:sub(1, -6) .. ".wav") or name
  local rc, out = t.run(string.format(
    "sox -n -r 44100 -c %d -b 16 %q synth %s sine %s gain -6 2>&1", channels, wav, seconds, hz))
  t.eq(rc, 0, "sox made " .. wav .. " (" .. out .. ")")
  if opus then
    rc, out = t.run(string.format("ffmpeg -loglevel error -y -i %q -c:a libopus %q 2>&1", wav, name))
    t.eq(rc, 0, "ffmpeg made " .. name .. " (" .. out .. ")")
  end
  return name
end

-- Fails the test at once, with the reason, when no sound server is reachable: the slot and
-- transport checks need sounds that really load and play.
function f.require_audio()
  local probe = f.tone("probe.wav", 0.05)
  local s = tqx.sound()
  if not s:load(probe) then
    error("no audio output: run the suite under tests/rig/with-services.sh", 2)
  end
end

-- Waits (polling every 10 ms, at most limit seconds) until pred() holds; returns whether it did.
function f.wait_until(pred, limit)
  for _ = 1, math.floor((limit or 5) / 0.01) do
    if pred() then return true end
    tqx.rest(0.01)
  end
  return pred()
end

return f
