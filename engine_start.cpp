// The start-up and teardown that gloam-manor and tqx-host share.
#include "engine_start.h"

#include <cstdlib>

#include "corelib/misc/error_log.h"
#include "corelib/misc/supervisor.h"

engine_session::engine_session(int argc, char** argv)
    : args_(argv, argv + argc), engine_(std::make_unique<LuaEngine>()) {
    fill_key_codes(keys_);
    register_tqx(engine_->L(), args_, keys_);
    const char* restarted = std::getenv(supervisor::restarted_variable);
    log_open("errors.log", restarted && *restarted);
}

engine_session::~engine_session() {
    close();
}

void engine_session::close() {
    if (!engine_) return;
    engine_.reset();
    end_game_luabridge();
}
