-- What the house download tests' servers (house_server.lua, stuck_house_server.lua,
-- hostile_house_server.lua) share: a TCP server on a free port of 127.0.0.1, and that port
-- written to a file once it accepts connections, for _house_server in lib.sh to read.
local socket = require("socket")

local M = {}

function M.listen()
  local server = assert(socket.bind("127.0.0.1", 0))
  local _, port = server:getsockname()
  return server, port
end

-- Written whole, then renamed: a reader never sees half a number.
function M.publish(port_file, port)
  local f = assert(io.open(port_file .. ".tmp", "w"))
  f:write(port, "\n")
  f:close()
  assert(os.rename(port_file .. ".tmp", port_file))
end

return M
