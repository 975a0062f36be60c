// The start chunk the program runs once its script interface is ready.
#pragma once

#include <string>

extern const std::string start_game_code;
