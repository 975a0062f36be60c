-- The script half of a test recorded in phases (record_phases in tests/e2e/lib.sh): phase(name)
-- lets the last change reach the sink, signals "at_<name>" and waits for "go_<name>", while the
-- test records.
local markers = require("markers")

return function(name)
  tqx.rest(0.15)
  markers.mark("at_" .. name)
  markers.wait_for("go_" .. name, 20)
end
