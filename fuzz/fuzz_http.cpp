// Fuzz harness: any bytes a server may send in answer to the house download are parsed to a reply
// or refused with a reason, however the network splits them; never a Lua error, a crash, a hang,
// a read larger than asked for, or a body over the limit.
//
// The house download's client module is linked in as for the game; its read_reply(source,
// limits) is what is fuzzed, over a byte source that needs no network. The input's first byte
// sets how the rest is cut into reads.
#include <cstdint>

#include "fuzz/lua_harness.h"

namespace {

// Small limits, so that short inputs reach every limit.
const char* const check = R"lua(
local http = require("house_http")
local limits = {body = 2048, line = 128, headers = 16}
return function(input)
  local step = string.byte(input, 1) or 0
  local data = string.sub(input, 2)
  local at, reads, taken = 1, 0, 0
  local function source(max)
    assert(type(max) == "number" and max >= 1 and max % 1 == 0, "a read of " .. tostring(max))
    assert(max <= 16384, "a read of " .. max .. " bytes")
    if at > #data then return nil, "closed" end
    reads = reads + 1
    local n = math.min(max, 1 + (step * reads) % 61)
    local piece = string.sub(data, at, at + n - 1)
    at = at + #piece
    taken = taken + #piece
    return piece
  end
  local reply, why = http.read_reply(source, limits)
  if reply == nil then
    assert(type(why) == "string" and why ~= "", "a refusal without a reason")
    return
  end
  assert(type(reply.status) == "number" and reply.status >= 200 and reply.status <= 999,
    "status " .. tostring(reply.status))
  assert(type(reply.headers) == "table", "headers")
  assert(type(reply.body) == "string" and #reply.body <= limits.body, "a body over the limit")
  assert(#reply.body <= taken, "a body longer than what was read")
end
)lua";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness_init("fuzz_http", check, "loading the client");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return harness_run(data, size, "reply");
}
