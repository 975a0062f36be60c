-- Damaged and lying sound files through both ways a script plays them, tqx.sound():load and
-- the 3D pool: each gives a plain result, the program lives on, and good sounds still play.
local t = require("testlib")
local f = require("sound_fixtures")

f.require_audio()

local rc, out = t.run("sox -n -r 44100 -c 1 -b 16 good.flac synth 1 sine 440 gain -6 2>&1")
t.eq(rc, 0, "sox made good.flac (" .. out .. ")")
local flac = t.read_file("good.flac")
t.eq(flac:sub(1, 4), "fLaC", "good.flac starts with its marker")

-- STREAMINFO follows the marker and a 4-byte block header: bytes 19-21 (1-based) hold the rate
-- (20 bits), channels - 1 (3 bits), bits per sample - 1 (5 bits); the total sample count (36
-- bits) ends in bytes 22-26.
local function patch(s, at, bytes)
  return s:sub(1, at - 1) .. bytes .. s:sub(at + #bytes)
end
local b21 = flac:byte(21)
local damaged = {
  -- Eight channels claimed for a mono stream.
  {"channels.flac", patch(flac, 21, string.char(bit.bor(bit.band(b21, 0xf1), 0x0e)))},
  -- 2^36 - 1 samples claimed: about 18 days at 44.1 kHz.
  {"length.flac", patch(flac, 22, string.char(bit.bor(flac:byte(22), 0x0f), 0xff, 0xff, 0xff, 0xff))},
  -- Both, and the frames cut off halfway.
  {"both.flac", patch(flac, 21, string.char(bit.bor(bit.band(b21, 0xf1), 0x0e),
    bit.bor(flac:byte(22), 0x0f), 0xff, 0xff, 0xff, 0xff)):sub(1, math.floor(#flac / 2))},
  -- Only the header.
  {"header.flac", flac:sub(1, 42)},
}

-- A WAV header of 44 bytes and 23 bytes of "samples", claiming a rate no audio file uses.
local function u32(n)
  return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256,
    math.floor(n / 16777216) % 256)
end
local function u16(n) return string.char(n % 256, math.floor(n / 256) % 256) end
local function wav(rate, channels)
  local data = string.rep("\1\128", 11) .. "\0"
  return "RIFF" .. u32(36 + #data) .. "WAVE" .. "fmt " .. u32(16) .. u16(1) .. u16(channels) ..
    u32(rate) .. u32(rate * 2 * channels % 4294967296) .. u16(2 * channels) .. u16(16) ..
    "data" .. u32(#data) .. data
end
local absurd = {
  {"ghz.wav", wav(1580000000, 1)},
  {"one_hz.wav", wav(1, 1)},
  {"many_channels.wav", wav(44100, 1000)},
}
for _, a in ipairs(absurd) do
  t.eq(#a[2], 67, a[1] .. " is 67 bytes")
end

local files = {}
for _, d in ipairs(damaged) do
  t.write_file(d[1], d[2])
  files[#files + 1] = {d[1], nil}
end
for _, a in ipairs(absurd) do
  t.write_file(a[1], a[2])
  files[#files + 1] = {a[1], false} -- refused like an unreadable file
end

local pool = tqx.sound_pool3d(8)
for _, c in ipairs(files) do
  local name, want = c[1], c[2]
  local s = tqx.sound()
  local loaded = s:load(name)
  t.eq(type(loaded), "boolean", "tqx.sound():load(" .. name .. ") gives a result")
  if want ~= nil then t.eq(loaded, want, "tqx.sound():load(" .. name .. ")") end
  if loaded then
    t.eq(s:play(), true, name .. " plays as loaded")
    tqx.rest(0.05)
    s:stop()
  end
  local slot = pool:play_sound(name, 0, 1, 0)
  t.eq(type(slot), "number", "3D pool play_sound(" .. name .. ") gives a slot or -1")
  if want == false then t.eq(slot, -1, "3D pool refuses " .. name) end
  if slot >= 0 then pool:stop_sound(slot) end
end

-- After all that, the good file still loads and plays on both paths.
local s = tqx.sound()
t.eq(s:load("good.flac"), true, "the undamaged FLAC loads")
t.eq(s:play(), true, "and plays")
t.eq(f.wait_until(function() return s.playing end, 1), true, "and is playing")
s:stop()
local slot = pool:play_sound("good.flac", 0, 1, 0)
t.eq(slot >= 0, true, "the 3D pool plays the undamaged FLAC")


