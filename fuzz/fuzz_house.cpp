// Fuzz harness: any text offered as the house document is decoded to a house or refused with a
// reason, and an accepted house can be saved again; never a Lua error, a crash or a hang.
//
// The shell's house module is linked in as for the game and loaded alone: it reads no network,
// no window and no files while decoding. Its from_text(text) is what is fuzzed.
#include <cstdint>

#include "fuzz/lua_harness.h"

namespace {

// Checks one decode's results, then encodes an accepted house the way the start-up saves it.
const char* const check = R"lua(
json = require("dkjson")
local decode = require("house_data").from_text
return function(text)
  local house, why = decode(text)
  if house == nil then
    assert(type(why) == "string" and why ~= "", "a refusal without a reason")
    return
  end
  assert(type(house) == "table", "a house that is not a table: " .. type(house))
  for i = 1, #house do assert(type(house[i]) == "table", "room " .. i .. " is not a table") end
  local saved = json.encode(house, {})
  assert(saved == nil or type(saved) == "string", "encode gave " .. type(saved))
end
)lua";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    harness_init("fuzz_house", check, "loading the house module");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return harness_run(data, size, "house document");
}
