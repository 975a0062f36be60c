// Script test host: runs one Lua file on exactly the namespace the game registers.
//
//   tqx-host script.lua [args...]
//
// Unlike the game, an uncaught error is printed with its traceback and the exit status is 1, so
// test runners see failures; the error log is opened as the game opens it.
#include <cstdio>
#include <string>

#include "engine_start.h"

namespace {

int traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    luaL_traceback(L, L, msg ? msg : "(error value without text)", 1);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tqx-host script.lua [args...]\n", stderr);
        return 2;
    }
    engine_session session(argc, argv);

    LuaEngine& engine = session.engine();
    std::string error;
    const bool ran = engine.RunLoaded(luaL_loadfile(engine.L(), argv[1]), 0, &traceback, error);
    if (!ran) std::fprintf(stderr, "%s\n", error.c_str());

    session.close();
    return ran ? 0 : 1;
}
