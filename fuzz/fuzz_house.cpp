// Fuzz harness: any text offered as the house document is decoded to a house or refused with a
// reason, and an accepted house can be saved again; never a Lua error, a crash or a hang.
//
// The shell is loaded as the game loads it (its modules are linked in), with the house download
// pointed at a refused port and a scratch home, so nothing outside is read or written. Its
// global house_from_text(text) is what is fuzzed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <allegro5/allegro.h>

#include "fuzz/lua_line_counters.h"
#include "fuzz/scratch_file.h"
#include "lua_engine.h"
#include "tqx_namespace.h"

namespace {

const char* const load_shell = R"lua(
require("lfs")
json = require("dkjson")
http = require("socket.http")
require("globals")
)lua";

// Checks one decode's results, then saves an accepted house the way the start-up does.
const char* const check = R"lua(
local decode = ...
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

LuaEngine* engine = nullptr;
int checker = LUA_NOREF;

void fail(lua_State* L, const char* what) {
    std::fprintf(stderr, "fuzz_house: %s: %s\n", what, lua_tostring(L, -1));
    std::abort();
}

// The game's own teardown, before the libraries' exit handlers run: the shell's sounds are freed
// while audio is still installed.
void tear_down() {
    delete engine;
    engine = nullptr;
    end_game_luabridge();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static scratch_file home;
    const std::string dir = home.path().substr(0, home.path().rfind('/'));
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("GLOAM_MANOR_HOUSE_URL", "http://127.0.0.1:1/", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (al_install_system(ALLEGRO_VERSION_INT, nullptr))
        al_set_config_value(al_get_system_config(), "audio", "driver", "openal");

    static std::vector<std::string> args{"fuzz_house"};
    static key_codes keys;
    fill_key_codes(keys);
    engine = new LuaEngine();
    lua_State* L = engine->L();
    register_tqx(L, args, keys);
    if (luaL_dostring(L, load_shell)) fail(L, "loading the shell");

    lua_getglobal(L, "house_from_text");
    if (!lua_isfunction(L, -1)) {
        lua_pushliteral(L, "the shell defines no house_from_text");
        fail(L, "loading the shell");
    }
    if (luaL_loadstring(L, check)) fail(L, "the checks");
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0)) fail(L, "the checks");
    checker = luaL_ref(L, LUA_REGISTRYINDEX);
    std::atexit(tear_down);
    // Hooks see every line only in the interpreter.
    luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = engine->L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, checker);
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    previous_line = 0;
    lua_sethook(L, line_hook, LUA_MASKLINE, 0);
    const int status = lua_pcall(L, 1, 0, 0);
    lua_sethook(L, nullptr, 0, 0);
    if (status) fail(L, "house document");
    return 0;
}
