-- Reading what a recording speech-dispatcher was told, and who is connected to it.
local d = require("driven")
local s = {}

-- The record's lines, one message (or "end" marker) a line.
function s.lines(path)
  local out = {}
  local f = io.open(path, "r")
  if not f then return out end
  for line in f:lines() do out[#out + 1] = line end
  f:close()
  return out
end

-- Waits (up to `limit` s, default 10) until the record holds at least n lines; returns them all.
function s.wait_lines(path, n, limit)
  local deadline = os.time() + (limit or 10)
  local lines = s.lines(path)
  while #lines < n and os.time() <= deadline do
    d.sleep(0.02)
    lines = s.lines(path)
  end
  return lines
end

-- Waits (up to `limit` s, default 10) until the record's last lines are `tail`; returns them all.
function s.wait_ending(path, tail, limit)
  local deadline = os.time() + (limit or 10)
  local function ends(lines)
    if #lines < #tail then return false end
    for i = 1, #tail do
      if lines[#lines - #tail + i] ~= tail[i] then return false end
    end
    return true
  end
  local lines = s.lines(path)
  while not ends(lines) and os.time() <= deadline do
    d.sleep(0.02)
    lines = s.lines(path)
  end
  return lines
end

-- The connections the server listening on `socket` holds open, as a text naming each one by its
-- socket's inode ("" for none), so a connection closed and opened again reads differently.
function s.connections(socket)
  local found = {}
  for line in io.lines("/proc/net/unix") do
    -- Num RefCount Protocol Flags Type St Inode Path; St 03 is connected.
    local st, inode, path = line:match("^%S+ %x+ %x+ %x+ %x+ (%x+) +(%d+) (.+)$")
    if st == "03" and path == socket then found[#found + 1] = inode end
  end
  table.sort(found)
  return table.concat(found, " ")
end

-- Waits (up to 5 s) until the server has noticed closed connections; returns s.connections.
function s.settled_connections(socket, expected)
  local deadline = os.time() + 5
  local now = s.connections(socket)
  while now ~= expected and os.time() <= deadline do
    d.sleep(0.02)
    now = s.connections(socket)
  end
  return now
end

return s
