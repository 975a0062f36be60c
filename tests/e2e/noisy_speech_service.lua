-- A speech service on a Unix socket that answers every request as speech-dispatcher does but
-- misbehaves in its reports, for the tests of a speech service's noise; run with luajit and
-- LuaSocket.
--
--   luajit noisy_speech_service.lua MODE SOCKET RECORD
--
-- MODE unreported: never reports a message begun or ended. flood: reports without end, as fast
-- as the client's socket takes them. Every message it is sent is appended to RECORD as one line,
-- and to RECORD.times as "SECONDS TEXT" (SECONDS since the epoch). Gives up by itself after five
-- minutes.
local socket = require("socket")
local unix = require("socket.unix")

local mode, path, record = arg[1], arg[2], arg[3]
assert((mode == "unreported" or mode == "flood") and path and record,
  "usage: noisy_speech_service.lua unreported|flood SOCKET RECORD")

os.remove(path)
local server = assert(unix.stream())
assert(server:bind(path))
assert(server:listen(8))
server:settimeout(0)

local give_up = socket.gettime() + 300
local flood_line = "701-1\r\n701-1\r\n701 BEGIN\r\n"
local clients = {}
local next_id = 100

local function note(text)
  local f = assert(io.open(record .. ".times", "a"))
  f:write(string.format("%.3f %s\n", socket.gettime(), text))
  f:close()
  f = assert(io.open(record, "a"))
  f:write(text, "\n")
  f:close()
end

-- One request line, or a line of a message's text.
local function take(c, line)
  if c.data then
    if line == "." then
      note(table.concat(c.data, "\n"))
      c.data = nil
      c.out = c.out .. "225-" .. next_id .. "\r\n225 OK MESSAGE QUEUED\r\n"
      next_id = next_id + 1
    else
      c.data[#c.data + 1] = line:sub(1, 2) == ".." and line:sub(2) or line
    end
  elseif line == "SPEAK" then
    c.data = {}
    c.out = c.out .. "230 OK RECEIVING DATA\r\n"
  elseif line:sub(1, 6) == "CANCEL" then
    c.out = c.out .. "210 OK CANCELED\r\n"
  elseif line:sub(1, 4) == "GET " then
    c.out = c.out .. "251-0\r\n251 OK GET RETURNED\r\n"
  else
    c.out = c.out .. "200 OK\r\n"
  end
end

while socket.gettime() < give_up do
  local fresh = server:accept()
  if fresh then
    fresh:settimeout(0)
    clients[#clients + 1] = {sock = fresh, input = "", out = ""}
  end
  local sockets = {server}
  for _, c in ipairs(clients) do sockets[#sockets + 1] = c.sock end
  socket.select(sockets, nil, mode == "flood" and 0.001 or 0.01)
  for i = #clients, 1, -1 do
    local c = clients[i]
    local got, err, partial = c.sock:receive(65536)
    got = got or partial
    if got and #got > 0 then
      c.input = c.input .. got
      while true do
        local at = c.input:find("\r\n", 1, true)
        if not at then break end
        local line = c.input:sub(1, at - 1)
        c.input = c.input:sub(at + 2)
        take(c, line)
      end
    end
    if err == "closed" then
      c.sock:close()
      table.remove(clients, i)
    else
      -- Whole lines only: a report is never cut into by an answer.
      if mode == "flood" and #c.out < 65536 then c.out = c.out .. string.rep(flood_line, 256) end
      if #c.out > 0 then
        local sent, _, last = c.sock:send(c.out)
        c.out = c.out:sub((sent or last or 0) + 1)
      end
    end
  end
end
