// Fuzz harness: any bytes a server may send in answer to the house download are parsed to a reply
// or refused with a reason, however the network splits them; never a Lua error, a crash, a hang,
// a read larger than asked for, or a body over the limit.
//
// The house download's client module is linked in as for the game; its read_reply(source,
// limits) is what is fuzzed, over a byte source that needs no network. The input's first byte
// sets how the rest is cut into reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/lua_line_counters.h"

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

lua_State* L = nullptr;
int checker = LUA_NOREF;

void fail(const char* what) {
    std::fprintf(stderr, "fuzz_http: %s: %s\n", what, lua_tostring(L, -1));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    L = luaL_newstate();
    luaL_openlibs(L);
    if (luaL_loadstring(L, check) || lua_pcall(L, 0, 1, 0)) fail("loading the client");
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
    if (status) fail("reply");
    return 0;
}
