-- An HTTP server on 127.0.0.1 that never gives a proper answer, for the house download tests, run
-- with luajit and LuaSocket.
--
--   luajit stuck_house_server.lua MODE PORTFILE
--
-- MODE silent: accepts and reads the request, then never answers. trickle: answers one byte every
-- two seconds. endless: sends headers and then a body that never ends. Writes the port it
-- listens on to PORTFILE once it accepts connections. Gives up by itself after two minutes.
local socket = require("socket")
-- The servers' shared start lies beside them.
package.path = arg[0]:gsub("[^/]*$", "") .. "?.lua;" .. package.path
local listening = require("house_server_port")

local mode, port_file = arg[1], arg[2]
assert(mode and port_file, "usage: stuck_house_server.lua silent|trickle|endless PORTFILE")

local server, port = listening.listen()
listening.publish(port_file, port)

local give_up = socket.gettime() + 120
local answer = "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n" ..
  '[{"name":"never","sound":"","testing":0,"games":[]}]'
local room = '{"name":"endless","sound":"","testing":0,"games":[]},'
local held = {}

server:settimeout(0.1)
while socket.gettime() < give_up do
  local client = server:accept()
  if client then
    held[#held + 1] = client
    client:settimeout(5)
    while true do
      local line = client:receive("*l")
      if not line or line == "" then break end
    end
    if mode == "trickle" then
      for i = 1, #answer do
        if socket.gettime() > give_up or not client:send(answer:sub(i, i)) then break end
        socket.sleep(2)
      end
    elseif mode == "endless" then
      client:send("HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n[")
      local chunk = string.rep(room, 200)
      -- Until the client hangs up; 200 MB at most.
      for _ = 1, 20000 do
        if socket.gettime() > give_up or not client:send(chunk) then break end
      end
    end
  end
end
