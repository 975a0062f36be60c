-- The script half of a driven test: the script says which step it has reached, and waits until the
-- bash driver (`at` in tests/e2e/lib.sh) has sent that step's input.
local ffi = require("ffi")
ffi.cdef [[ int usleep(unsigned int usec); ]]

local d = {}

local function sleep(secs) ffi.C.usleep(math.floor(secs * 1e6)) end
d.sleep = sleep

local function exists(path)
  local f = io.open(path, "r")
  if f then f:close() end
  return f ~= nil
end

-- Tells the driver that the script is at step `name` and goes on at once (for blocking calls that
-- wait for the input themselves, such as get_chars).
function d.announce(name)
  local f = assert(io.open("want.tmp", "w"))
  f:write(name)
  f:close()
  assert(os.rename("want.tmp", "want"))
end

-- Tells the driver that the script is at step `name` and waits until its input has been sent.
function d.step(name, limit)
  d.announce(name)
  local deadline = os.time() + (limit or 30)
  while not exists("done." .. name) do
    if os.time() > deadline then error("the driver never finished step " .. name, 2) end
    sleep(0.01)
  end
end

return d
