// Running chunks of script and reporting their failures to the log.
#include "lua_engine.h"

#include <cstdio>
#include <string>

#include "corelib/misc/error_log.h"

void LuaEngine::ExecuteString(const char* expression) {
    if (!expression) {
        std::fputs("ERR: null expression passed to script engine!\n", stderr);
        return;
    }
    int state = luaL_loadstring(m_L, expression);
    if (state == 0) state = lua_pcall(m_L, 0, LUA_MULTRET, 0);
    report_errors(state != 0 ? 1 : 0);
}

void LuaEngine::ExecuteFile(const char* file) {
    if (!file) return;
    int state = luaL_loadfile(m_L, file);
    if (state == 0) state = lua_pcall(m_L, 0, LUA_MULTRET, 0);
    report_errors(state != 0 ? 1 : 0);
}

void LuaEngine::report_errors(int state) {
    if (state == 0) return;
    // A table or other value without a string form leaves the message empty.
    size_t len = 0;
    const char* msg = lua_type(m_L, -1) == LUA_TSTRING || lua_type(m_L, -1) == LUA_TNUMBER
                          ? lua_tolstring(m_L, -1, &len)
                          : nullptr;
    std::string line = "ERR: ";
    if (msg) line.append(msg, len);
    line += "\n";
    log(line);
    lua_pop(m_L, 1);
}
