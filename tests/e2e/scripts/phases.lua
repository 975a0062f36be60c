-- The script half of a test recorded in phases (record_phases in tests/e2e/lib.sh): phase(name)
-- lets the last change reach the sink, signals "at_<name>" and waits for "go_<name>", while the
-- test records.
return function(name)
  tqx.rest(0.15)
  io.open("at_" .. name, "w"):close()
  for _ = 1, 2000 do
    local f = io.open("go_" .. name)
    if f then
      f:close()
      return
    end
    tqx.rest(0.01)
  end
  error("no go for phase " .. name)
end
