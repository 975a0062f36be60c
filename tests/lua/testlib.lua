-- Small assertions for script tests; each names what it checks, so a failure reads as a sentence.
local t = {}

local function show(v)
  if type(v) == "string" then return string.format("%q", v) end
  return tostring(v)
end

function t.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format("%s: expected %s, got %s", what, show(expected), show(actual)), 2)
  end
end

function t.near(actual, expected, tolerance, what)
  if type(actual) ~= "number" or math.abs(actual - expected) > tolerance then
    error(string.format("%s: expected %s within %s, got %s", what, show(expected),
      show(tolerance), show(actual)), 2)
  end
end

function t.truthy(v, what)
  if not v then error(what .. ": expected a true value, got " .. show(v), 2) end
end

-- fn must raise an error whose message contains pattern (plain text).
function t.raises(fn, pattern, what)
  local ok, err = pcall(fn)
  if ok then error(what .. ": expected an error, none was raised", 2) end
  if pattern and not string.find(tostring(err), pattern, 1, true) then
    error(string.format("%s: error %s does not mention %s", what, show(err), show(pattern)), 2)
  end
  return err
end

function t.same_list(actual, expected, what)
  t.eq(type(actual), "table", what .. " (type)")
  t.eq(#actual, #expected, what .. " (length)")
  for i = 1, #expected do t.eq(actual[i], expected[i], what .. " [" .. i .. "]") end
end

function t.read_file(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local s = f:read("*a")
  f:close()
  return s
end

function t.write_file(path, text)
  local f = assert(io.open(path, "wb"))
  f:write(text)
  f:close()
end

-- Runs shell command; returns its exit status and its standard output.
function t.run(cmd)
  local p = assert(io.popen(cmd .. "; echo \"__rc=$?\""))
  local out = p:read("*a")
  p:close()
  local rc = tonumber(out:match("__rc=(%d+)%s*$"))
  return rc, (out:gsub("__rc=%d+%s*$", ""))
end

-- A clock in milliseconds, for how long a watched call took.
function t.clock()
  return tqx.timer(0.001)
end

-- Runs f under the script watch; returns ok, the error text and the seconds it took.
function t.guarded(f, ...)
  local c = t.clock()
  local ok, err = tqx.guarded_call(f, ...)
  return ok, err, c.count / 1000
end

return t
