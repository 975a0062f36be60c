-- A tiny HTTP server on 127.0.0.1 for the house download tests, run with luajit and LuaSocket.
--
--   luajit house_server.lua BODY PORTFILE REQUESTS
--
-- Answers every request with the current content of the file BODY (200, read anew each time so a
-- test can change it between starts), or a 404 error page while BODY does not exist. Writes the
-- port it listens on to PORTFILE once it accepts connections, and appends each request line to
-- REQUESTS. Runs until killed.

-- The servers' shared start lies beside them.
package.path = arg[0]:gsub("[^/]*$", "") .. "?.lua;" .. package.path
local listening = require("house_server_port")

local body_file, port_file, request_log = arg[1], arg[2], arg[3]
assert(body_file and port_file and request_log, "usage: house_server.lua BODY PORTFILE REQUESTS")

local server, port = listening.listen()
listening.publish(port_file, port)

local function read_all(path)
  local file = io.open(path, "rb")
  if not file then return nil end
  local text = file:read("*a")
  file:close()
  return text
end

while true do
  local client = server:accept()
  if client then
    client:settimeout(5)
    local request = client:receive("*l")
    -- Read the headers to their end so the client is not reset while still sending.
    while true do
      local line = client:receive("*l")
      if not line or line == "" then break end
    end
    if request then
      local log = io.open(request_log, "a")
      log:write(request, "\n")
      log:close()
    end
    local body, status = read_all(body_file), "200 OK"
    if not body then
      body, status = "<html><body>Not here</body></html>", "404 Not Found"
    end
    client:send("HTTP/1.0 " .. status .. "\r\nContent-Type: application/json\r\n" ..
      "Content-Length: " .. #body .. "\r\nConnection: close\r\n\r\n" .. body)
    client:close()
  end
end
