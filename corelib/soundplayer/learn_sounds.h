// The learn-sounds menu: every sound file of a folder as an item that plays it.
#pragma once

#include <string>

// Runs the menu for the files of dir ("" means "sounds") until the player leaves it.
void learn_sounds(std::string dir);
