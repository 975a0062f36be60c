// Program entry: the interpreter, the script interface, the error log, the start chunk, teardown.
#include <string>
#include <vector>

#include "build/start_game.h"
#include "corelib/misc/error_log.h"
#include "corelib/misc/game_window.h"
#include "lua_engine.h"
#include "tqx_namespace.h"

int main(int argc, char** argv) {
    LuaEngine* engine = new LuaEngine();
    std::vector<std::string> args(argv, argv + argc);
    key_codes keys;
    fill_key_codes(keys);
    register_tqx(engine->L(), args, keys);
    log_open("errors.log");

    engine->ExecuteString(start_game_code.c_str());
    // A game whose window could not be opened cannot be played: the player is told why.
    tell_why_no_window();

    // Script-owned objects die here, while audio, keyboard and the window are still up.
    delete engine;
    end_game_luabridge();
    return 0;
}
