-- A player's files as scripts read and write them: only regular files within a bound, read
-- without waiting on anything else; written beside themselves and renamed, through the player's
-- links but never through a stray one; their folder made only where the player's home is.
local t = require("testlib")

local here = os.getenv("TEST_SCRATCH")
local function sh(command, what)
  local rc, out = t.run(command .. " 2>&1")
  t.eq(rc, 0, what .. " (" .. out .. ")")
end
local function kind(path)
  local rc, out = t.run("stat -c %F '" .. path .. "'")
  return rc == 0 and (out:gsub("%s+$", "")) or "missing"
end

t.write_file("small.txt", "hello")
sh("mkfifo fifo", "made a FIFO")
sh("mkdir folder", "made a folder")
sh("truncate -s 1G huge", "made a sparse 1 GB file")
sh("ln -s /dev/zero zero_link", "made a link to a device")
sh("ln -s small.txt small_link", "made a link to a file")
sh("ln -s nowhere dangling", "made a link to nothing")
sh("python3 -c \"import socket; socket.socket(socket.AF_UNIX).bind('socket')\"", "made a socket")

-- What reading gives: the text, or nil and the reason (nil alone when nothing is there).
local reads = {
  {"a small file", "small.txt", 100, "hello", nil},
  {"exactly the limit", "small.txt", 5, "hello", nil},
  {"a limit beyond the largest", "small.txt", 2 ^ 40, "hello", nil},
  {"no room at all", "small.txt", 0, nil, "too large"},
  {"one byte over the limit", "small.txt", 4, nil, "too large"},
  {"a link to a file", "small_link", 100, "hello", nil},
  {"a FIFO", "fifo", 100, nil, "a FIFO, not a regular file"},
  {"a folder", "folder", 100, nil, "a folder, not a regular file"},
  {"a device", "/dev/zero", 100, nil, "a device, not a regular file"},
  {"a link to a device", "zero_link", 100, nil, "a device, not a regular file"},
  {"a socket", "socket", 100, nil, "a socket, not a regular file"},
  {"1 GB", "huge", 65536, nil, "too large"},
  {"nothing there", "absent", 100, nil, nil},
  {"a link to nothing", "dangling", 100, nil, nil},
}
local clock = tqx.timer(0.001)
for _, c in ipairs(reads) do
  local started = clock.count
  local text, why = tqx.read_player_file(c[2], c[3])
  t.eq(text, c[4], c[1] .. ": text")
  t.eq(why, c[5], c[1] .. ": reason")
  -- Not a timing goal: a read that waited on the FIFO would never come back at all.
  t.truthy(clock.count - started < 5000, c[1] .. ": answered at once")
end
t.raises(function() tqx.read_player_file(nil, 10) end,
  "bad argument #1 to 'read_player_file' (string expected, got nil)", "a path is a string")

-- Writing: path's whole text afterwards, or false and why; never through a link it should not.
t.eq(tqx.write_player_file("new.txt", "one"), true, "a new file is written")
t.eq(t.read_file("new.txt"), "one", "its text")
t.eq(tqx.write_player_file("new.txt", "two"), true, "an old one is replaced")
t.eq(t.read_file("new.txt"), "two", "its new text")
t.eq(kind("new.txt.new"), "missing", "no temporary file is left")

t.write_file("victim.txt", "keep")
sh("ln -s victim.txt stray.txt.new", "a stray link where the temporary file goes")
t.eq(tqx.write_player_file("stray.txt", "saved"), true, "written past the stray link")
t.eq(t.read_file("victim.txt"), "keep", "the stray link's target is untouched")
t.eq(t.read_file("stray.txt"), "saved", "the file holds the text")
t.eq(kind("stray.txt"), "regular file", "the file is a plain file")

sh("mkdir -p elsewhere && printf old > elsewhere/kept.txt && ln -s elsewhere/kept.txt kept.txt",
  "a link the player made to a file of theirs")
t.eq(tqx.write_player_file("kept.txt", "new"), true, "written through the player's link")
t.eq(kind("kept.txt"), "symbolic link", "the link stays")
t.eq(t.read_file("elsewhere/kept.txt"), "new", "its target holds the text")
t.eq(kind("elsewhere/kept.txt.new"), "missing", "nothing left beside the target")

local ok, why = tqx.write_player_file("dangling", "x")
t.eq(ok, false, "a link to nothing is not written")
t.eq(why, "a link to nothing", "and says why")
t.eq(kind("dangling"), "symbolic link", "the link is left alone")

sh("ln -s /dev/null null_link && mkfifo fifo_here", "a link to a device and a FIFO")
t.eq(tqx.write_player_file("null_link", "x"), true, "a link to a device is replaced")
t.eq(kind("null_link"), "regular file", "by a plain file")
t.eq(tqx.write_player_file("fifo_here", "x"), true, "a FIFO is replaced")
t.eq(kind("fifo_here"), "regular file", "by a plain file")
ok, why = tqx.write_player_file("folder", "x")
t.eq(ok, false, "a folder is not replaced")
t.truthy(type(why) == "string" and why ~= "", "and says why (" .. tostring(why) .. ")")

-- The data folder: made below an existing home, never a missing home or what is above it.
local home = os.getenv("HOME")
t.eq(tqx.make_data_folder(home .. "/.local/share/Org/App/"), true, "made below the home")
t.eq(kind(home .. "/.local/share/Org/App"), "directory", "the folder is there")
t.eq(tqx.make_data_folder(home .. "/.local/share/Org/App/"), true, "an existing folder is fine")
t.eq(tqx.make_data_folder(here .. "/outside/home/Org/"), false, "not outside the home")
t.eq(kind(here .. "/outside"), "missing", "nothing made outside it")
t.eq(tqx.make_data_folder("relative/Org/"), false, "not a relative folder")
t.eq(kind("relative"), "missing", "nothing made for it")
