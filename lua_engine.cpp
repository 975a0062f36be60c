// Running chunks of script and reporting their failures to the log.
#include "lua_engine.h"

#include <cstdio>
#include <string>

#include "corelib/misc/error_log.h"
#include "corelib/misc/script_watch.h"

namespace {

int panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n",
                 msg ? msg : "error object is not a string");
    return 0;
}

} // namespace

// The watch's allocator bounds what a guarded script may take before it is taken; a LuaJIT built
// to keep its heap in the low 4 GB refuses outside allocators, and then has its own.
LuaEngine::LuaEngine() : m_L(lua_newstate(&script_watch::allocate, nullptr)) {
    if (m_L)
        lua_atpanic(m_L, &panic);
    else
        m_L = luaL_newstate();
    luaL_openlibs(m_L);
}

// Loading leaves either a function or an error message on the Lua stack; RunLoaded calls the one
// or turns the other into text, which log_failure writes out.
void LuaEngine::ExecuteString(const char* expression) {
    if (!expression) {
        std::fputs("ERR: null expression passed to script engine!\n", stderr);
        return;
    }
    std::string error;
    log_failure(RunLoaded(luaL_loadstring(m_L, expression), LUA_MULTRET, nullptr, error), error);
}

void LuaEngine::ExecuteFile(const char* file) {
    // luaL_loadfile would read standard input for a null name.
    if (!file) return;
    std::string error;
    log_failure(RunLoaded(luaL_loadfile(m_L, file), LUA_MULTRET, nullptr, error), error);
}

bool LuaEngine::RunLoaded(int load_status, int results, lua_CFunction handler, std::string& error) {
    int status = load_status;
    int handler_at = 0;
    if (status == 0) {
        if (handler) {
            lua_pushcfunction(m_L, handler);
            lua_insert(m_L, -2);
            // The handler now sits just under the chunk: on an otherwise empty stack the top is 2,
            // so it is at 1.
            handler_at = lua_gettop(m_L) - 1;
        }
        status = lua_pcall(m_L, 0, results, handler_at);
    }
    if (status == 0) {
        if (handler_at) lua_remove(m_L, handler_at);
        return true;
    }
    // A table or other value without a string form leaves the message empty.
    size_t len = 0;
    const char* msg = lua_type(m_L, -1) == LUA_TSTRING || lua_type(m_L, -1) == LUA_TNUMBER
                          ? lua_tolstring(m_L, -1, &len)
                          : nullptr;
    // Copied before the pop, after which Lua may collect the string.
    error = msg ? std::string(msg, len) : std::string();
    // With a handler pushed, both it and the message go; a failed load has only the message.
    lua_pop(m_L, handler_at ? 2 : 1);
    return false;
}

void LuaEngine::log_failure(bool ran, const std::string& error) {
    if (!ran) log("ERR: " + error + "\n");
}
