-- Sound files are local regular files. Every way a script plays a file (a sound, the 2D and 3D
-- pools, the one-shot and blocking players) refuses a URL, a name with a scheme, a FIFO, a
-- device, a socket or a directory at once, as it refuses a file it cannot read; a file that
-- names other files or addresses inside it is refused too. None of them may block.
local t = require("testlib")
local f = require("sound_fixtures")

f.require_audio()
local good = f.tone("good.wav", 0.1)
local here = os.getenv("TEST_SCRATCH")
t.truthy(here, "the test's scratch folder is known")

local function sh(command, what)
  local rc, out = t.run(command .. " 2>&1")
  t.eq(rc, 0, what .. " (" .. out .. ")")
end
sh("mkfifo fifo.wav", "made a FIFO")
sh("python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('socket.wav')\"",
  "made a socket")
sh("mkdir folder.wav", "made a directory")
sh("ln -s /dev/zero zero_link.wav", "made a link to a device")
sh("ln -s good.wav good_link.wav", "made a link to a good file")
t.write_file("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" ..
  "udp://127.0.0.1:9\n#EXTINF:10,\ngood.wav\n#EXT-X-ENDLIST\n")
t.write_file("list.ffconcat", "ffconcat version 1.0\nfile good.wav\nfile 'udp://127.0.0.1:9'\n")

local refused = {
  "fifo.wav", "/dev/zero", "socket.wav", "folder.wav", "zero_link.wav",
  "file:" .. here .. "/good.wav", "file:good.wav", "FILE:good.wav",
  "udp://127.0.0.1:9", "tcp://127.0.0.1:9", "http://127.0.0.1:9/good.wav", "pipe:0",
  "concat:good.wav|good.wav", "subfile,,start,0,end,0,,:good.wav",
  "data:audio/wav;base64,UklGRg==", "list.m3u8", "list.ffconcat", "",
}

local pool = tqx.sound_pool(8)
local pool3d = tqx.sound_pool3d(8)
local clock = tqx.timer(0.001)
for _, path in ipairs(refused) do
  local started = clock.count
  local s = tqx.sound()
  t.eq(s:load(path), false, "sound:load refuses " .. path)
  t.eq(s.active, false, "no sound loaded from " .. path)
  s:preload({path})
  t.eq(pool:play_stationary(path, false), -1, "sound_pool refuses " .. path)
  t.eq(pool3d:play_sound(path, 0, 1, 0), -1, "sound_pool3d refuses " .. path)
  t.eq(tqx.play_sound(path), false, "play_sound refuses " .. path)
  tqx.play_sound_wait(path)
  local seconds = (clock.count - started) / 1000
  t.truthy(seconds < 2, path .. " refused at once, took " .. seconds .. " s")
end

-- Local regular files, by relative and absolute name or through a link, play as ever.
for _, path in ipairs({"good.wav", "./good.wav", here .. "/good.wav", "good_link.wav"}) do
  local s = tqx.sound()
  t.eq(s:load(path), true, "sound:load takes " .. path)
  local slot = pool3d:play_sound(path, 0, 1, 0)
  t.truthy(slot >= 0, "sound_pool3d plays " .. path)
  pool3d:stop_sound(slot)
end
print("local files: all cases passed")
