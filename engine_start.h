// The start-up and teardown that gloam-manor and tqx-host share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lua_engine.h"
#include "tqx_namespace.h"

// Start-up in order: the interpreter, the command line as tqx.arg, the key codes, the whole tqx
// namespace, then the error log "errors.log" in the working directory. Nothing runs a script yet.
class engine_session {
  public:
    engine_session(int argc, char** argv);
    // Runs close() if the owner has not.
    ~engine_session();
    engine_session(const engine_session&) = delete;
    engine_session& operator=(const engine_session&) = delete;

    LuaEngine& engine() { return *engine_; }

    // Teardown: closing the interpreter destroys every object scripts still hold, while audio,
    // keyboard and the window are still up; then the platform layer goes. Once only.
    void close();

  private:
    // Declared before the engine: tqx.arg and tqx.keys point at them until it is closed.
    std::vector<std::string> args_;
    key_codes keys_;
    std::unique_ptr<LuaEngine> engine_;
};
