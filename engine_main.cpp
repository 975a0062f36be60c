// Program entry: the interpreter, the script interface, the error log, the start chunk, teardown.
#include "build/start_game.h"
#include "corelib/misc/game_window.h"
#include "corelib/misc/supervisor.h"
#include "engine_start.h"

int main(int argc, char** argv) {
    // Before anything is set up: the player's process only supervises the game (supervisor.h).
    const int supervised_status = supervisor::run(argc, argv);
    if (supervised_status >= 0) return supervised_status;
    engine_session session(argc, argv);

    session.engine().ExecuteString(start_game_code.c_str());
    // A game whose window could not be opened cannot be played: the player is told why, and
    // whatever started it (a launcher, a script) learns it from the status.
    const bool could_not_run = tell_why_no_window();

    // Script-owned objects die here, while audio, keyboard and the window are still up.
    session.close();
    return could_not_run ? 1 : 0;
}
