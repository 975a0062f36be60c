// The one LuaJIT interpreter of the program.
#pragma once

#include <lua.hpp>

class LuaEngine {
  public:
    LuaEngine() : m_L(luaL_newstate()) { luaL_openlibs(m_L); }
    // Closing the state runs the finalizers of every object scripts still hold.
    ~LuaEngine() { lua_close(m_L); }

    LuaEngine(const LuaEngine&) = delete;
    LuaEngine& operator=(const LuaEngine&) = delete;

    lua_State* L() { return m_L; }

    // Run a chunk in protected mode; a failure becomes one "ERR: " line in the log.
    void ExecuteString(const char* expression);
    void ExecuteFile(const char* file);

  private:
    void report_errors(int state);

    lua_State* m_L;
};
