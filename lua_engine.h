// The one LuaJIT interpreter of the program.
#pragma once

#include <string>

#include <lua.hpp>

class LuaEngine {
  public:
    LuaEngine();
    // Closing the state runs the finalizers of every object scripts still hold.
    ~LuaEngine() { lua_close(m_L); }

    LuaEngine(const LuaEngine&) = delete;
    LuaEngine& operator=(const LuaEngine&) = delete;

    lua_State* L() { return m_L; }

    // Run a chunk in protected mode; a failure becomes one "ERR: " line in the log.
    void ExecuteString(const char* expression);
    void ExecuteFile(const char* file);

    // Runs the chunk that a luaL_load* call returning load_status has just pushed, in protected
    // mode, keeping `results` of its results (LUA_MULTRET for all); handler, when given, makes the
    // message of an error (a traceback, say). True when it ran; else false with the error's text in
    // error (empty for a value that has no string form), the stack as it was before the load.
    bool RunLoaded(int load_status, int results, lua_CFunction handler, std::string& error);

  private:
    void log_failure(bool ran, const std::string& error);

    lua_State* m_L;
};
