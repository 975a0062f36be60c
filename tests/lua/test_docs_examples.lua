-- Every Lua example in the authors' docs (the ```lua blocks of docs/*.md) is Lua that compiles,
-- so an author who copies one starts from working code.
local t = require("testlib")

local dir = os.getenv("TEST_SRC_DIR") .. "/docs"
local p = assert(io.popen('ls "' .. dir .. '"/*.md'))
local blocks = 0
for path in p:lines() do
  local file = path:match("[^/]+$")
  local n, start, lines = 0, nil, nil
  for line in io.lines(path) do
    n = n + 1
    if lines then
      if line:match("^```%s*$") then
        local chunk, problem = loadstring(table.concat(lines, "\n"), "=" .. file .. ":" .. start)
        t.truthy(chunk, file .. ": the example from line " .. start .. " compiles (" ..
          tostring(problem) .. ")")
        blocks = blocks + 1
        lines = nil
      else
        lines[#lines + 1] = line
      end
    elseif line:match("^```lua%s*$") then
      start, lines = n + 1, {}
    end
  end
  t.eq(lines, nil, file .. ": every example block is closed")
end
p:close()
t.truthy(blocks >= 10, "the docs hold their examples (" .. blocks .. " found)")
