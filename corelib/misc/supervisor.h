// The game's supervisor: a small parent process that starts the game again, straight into its
// menus, when it crashes or is held by a minigame past every bound.
#pragma once

#include <string>

namespace supervisor {

// The sentence the restarted game says first, in this environment variable; the game's start
// skips the logo when it is set.
constexpr const char* restarted_variable = "GLOAM_MANOR_RESTARTED";

// Called first thing in main. In the supervisor, runs the game as a child until it ends for
// good and returns the exit status to end with; in the child (the game), returns -1 and the
// program goes on. Without fork, the game simply runs unsupervised (-1).
int run(int argc, char** argv);

// Tells the supervisor which minigame runs now ("" when none): its name is in the sentence if
// the game has to be started again meanwhile. Nothing without a supervisor.
void note_playing(const std::string& game_name);

// Tells the supervisor why the game is about to end held (the watch's held action); left is
// whether the player had asked to leave.
void note_held(const std::string& why, bool left);

} // namespace supervisor
