-- An HTTP server on 127.0.0.1 whose answers attack the house download, run with luajit and
-- LuaSocket.
--
--   luajit hostile_house_server.lua MODE PORTFILE [ARGUMENT]
--
-- MODE:
--   chunk_7fffffff  a chunked answer whose one chunk claims 0x7fffffff bytes, then sends them
--   chunk_fffffffff the same with a chunk of 0xfffffffff bytes
--   endless_header  a header line that never ends
--   many_headers    header lines without end, each short
--   redirect_silent a 302 to a second server that accepts and never answers
--   redirect_trickle a 302 to a second server that sends a header line every 7 seconds
--   redirect_good   a 302 to a relative address on the same server, which then sends a house
--                   with the one room "tower" in chunks (the one mode that gives a house)
--   redirect_loop   a 302 back to the same address, every time, with a short page
--   moved           a 301 to the address ARGUMENT, as a server moved to HTTPS sends
--   silent_dns      a name server (UDP port 53 of the address ARGUMENT) that never answers; no
--                   HTTP
-- Writes the port it listens on to PORTFILE once it accepts connections, and the first line of
-- each request to PORTFILE.requests. Serves one client at a time; gives up by itself after two
-- minutes.
local socket = require("socket")
-- The servers' shared start lies beside them.
package.path = arg[0]:gsub("[^/]*$", "") .. "?.lua;" .. package.path
local listening = require("house_server_port")

local mode, port_file, argument = arg[1], arg[2], arg[3]
assert(mode and port_file, "usage: hostile_house_server.lua MODE PORTFILE [ARGUMENT]")

local give_up = socket.gettime() + 120
local function over() return socket.gettime() > give_up end

local function listen()
  local server, port = listening.listen()
  server:settimeout(0.1)
  return server, port
end

local function publish(port)
  listening.publish(port_file, port)
end

-- Reads a request to its end; its first line is appended to PORTFILE.requests.
local function read_request(client)
  client:settimeout(5)
  local first = true
  while true do
    local line = client:receive("*l")
    if not line or line == "" then break end
    if first then
      local log = io.open(port_file .. ".requests", "a")
      log:write(line, "\n")
      log:close()
      first = false
    end
  end
end

-- Sends piece again and again until the client hangs up (or 4 GB, or two minutes).
local function flood(client, piece)
  for _ = 1, math.floor(4e9 / #piece) do
    if over() or not client:send(piece) then return end
  end
end

local answers = {}

function answers.chunk_7fffffff(client)
  client:send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\n")
  flood(client, string.rep("[", 65536))
end

function answers.chunk_fffffffff(client)
  client:send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\n")
  flood(client, string.rep("[", 65536))
end

function answers.endless_header(client)
  client:send("HTTP/1.1 200 OK\r\nX-Endless: ")
  flood(client, string.rep("a", 65536))
end

function answers.many_headers(client)
  client:send("HTTP/1.1 200 OK\r\n")
  flood(client, string.rep("X-Again: a\r\n", 4096))
end

-- A second server on this loopback, run in turn with the first: answer(client) serves it.
local second, second_port = nil, nil
local function redirect_to(answer)
  if not second then second, second_port = listen() end
  return function(client)
    client:send("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" .. second_port ..
      "/gloam-manor-v2.json\r\nContent-Length: 0\r\n\r\n")
    client:close()
    local next_client
    repeat next_client = second:accept() until next_client or over()
    if next_client then
      read_request(next_client)
      answer(next_client)
      next_client:close()
    end
  end
end

local function never_answer()
  while not over() do socket.sleep(0.5) end
end

local function trickle(client)
  client:send("HTTP/1.1 200 OK\r\n")
  for i = 1, 1000 do
    if over() or not client:send("X-Slow-" .. i .. ": a\r\n") then return end
    socket.sleep(7)
  end
end

local asked = 0
function answers.redirect_good(client)
  asked = asked + 1
  if asked == 1 then
    client:send("HTTP/1.1 302 Found\r\nLocation: moved/house.json\r\nContent-Length: 0\r\n\r\n")
    return
  end
  client:send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" ..
    "11;part=1\r\n[{\"name\":\"tower\",\r\n" ..
    "23\r\n\"sound\":\"\",\"testing\":0,\"games\":[]}]\r\n0\r\nX-Done: yes\r\n\r\n")
end

function answers.redirect_loop(client)
  client:send("HTTP/1.1 302 Found\r\nLocation: /gloam-manor-v2.json\r\nContent-Length: 5\r\n" ..
    "\r\nMoved")
end

function answers.moved(client)
  client:send("HTTP/1.1 301 Moved Permanently\r\nLocation: " .. argument ..
    "\r\nContent-Length: 0\r\n\r\n")
end

answers.redirect_silent = redirect_to(never_answer)
answers.redirect_trickle = redirect_to(trickle)

if mode == "silent_dns" then
  assert(argument, "silent_dns needs the address to listen on")
  local udp = assert(socket.udp())
  assert(udp:setsockname(argument, 53))
  publish(53)
  udp:settimeout(0.5)
  while not over() do udp:receive() end
  return
end

local answer = assert(answers[mode], "unknown mode " .. mode)
local server, port = listen()
publish(port)
while not over() do
  local client = server:accept()
  if client then
    read_request(client)
    answer(client)
    client:close()
  end
end
