-- The script half of a sound test stepped by marker files (wait_marker in tests/e2e/lib.sh): the
-- script waits in tqx.rest, where the program tends its sound output, not in a sleep of its own.
local m = {}

-- Rests until the test makes the file at path; an error after limit seconds (30 unless given).
function m.wait_for(path, limit)
  for _ = 1, (limit or 30) * 100 do
    local f = io.open(path)
    if f then
      f:close()
      return
    end
    tqx.rest(0.01)
  end
  error("never saw " .. path, 2)
end

-- Makes the file at path, for the test to see that the script has come so far.
function m.mark(path)
  assert(io.open(path, "w")):close()
end

return m
