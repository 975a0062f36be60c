// The start-up and teardown that gloam-manor and tqx-host share.
#include "engine_start.h"

#include "corelib/misc/error_log.h"

// Start-up happens wholly in the constructor and teardown in close(), which the destructor may
// call again because a null engine_ marks the session closed.
engine_session::engine_session(int argc, char** argv)
    : args_(argv, argv + argc), engine_(std::make_unique<LuaEngine>()) {
    fill_key_codes(keys_);
    register_tqx(engine_->L(), args_, keys_);
    log_open("errors.log");
}

engine_session::~engine_session() {
    close();
}

void engine_session::close() {
    if (!engine_) return;
    engine_.reset();
    end_game_luabridge();
}
