// The start-up and teardown that gloam-manor and tqx-host share.
#include "engine_start.h"

#include <cstdlib>

#include <unistd.h>

#include "corelib/language/translation.h"
#include "corelib/misc/error_log.h"
#include "corelib/misc/supervisor.h"
#include "corelib/screen-reader/speech_settings.h"

namespace {

// The folder of the running program, where a build-tree run keeps its catalogs.
std::string program_folder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.rfind('/'));
}

} // namespace

engine_session::engine_session(int argc, char** argv)
    : args_(argv, argv + argc), engine_(std::make_unique<LuaEngine>()) {
    start_translation(program_folder());
    // Speech in the texts' language; nothing is asked for while they are the English ones.
    speech_params p = current_speech_params();
    p.language = speech_language(current_language());
    set_speech_params(p);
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
