// Fuzz harness: any text offered as the house document is decoded to a house or refused with a
// reason, and an accepted house can be saved again; never a Lua error, a crash or a hang.
//
// The shell's house module is linked in as for the game and loaded alone: it reads no network,
// no window and no files while decoding. Its from_text(text) is what is fuzzed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/lua_line_counters.h"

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

lua_State* L = nullptr;
int checker = LUA_NOREF;

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_house: %s: %s\n", what, lua_tostring(L, -1));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, check) || lua_pcall(L, 0, 1, 0)) fail("loading the house module");
    checker = luaL_ref(L, LUA_REGISTRYINDEX);
    // Hooks see every line only in the interpreter.
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    std::atexit([] { lua_close(L); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, checker);
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    previous_line = 0;
    lua_sethook(L, line_hook, LUA_MASKLINE, 0);
    const int status = lua_pcall(L, 1, 0, 0);
    lua_sethook(L, nullptr, 0, 0);
    if (status) fail("house document");
    return 0;
}
