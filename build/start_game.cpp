// The start chunk: loads the game shell's start module.
#include "build/start_game.h"

const std::string start_game_code = "require('gloam_manor')";
