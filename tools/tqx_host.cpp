// Script test host: runs one Lua file on exactly the namespace the game registers.
//
//   tqx-host script.lua [args...]
//
// Unlike the game, an uncaught error is printed with its traceback and the exit status is 1, so
// test runners see failures; the error log is opened as the game opens it.
#include <cstdio>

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

    lua_State* L = session.engine().L();
    lua_pushcfunction(L, &traceback);
    int status = luaL_loadfile(L, argv[1]);
    if (status == 0) status = lua_pcall(L, 0, 0, -2);
    if (status != 0) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));

    session.close();
    return status == 0 ? 0 : 1;
}
