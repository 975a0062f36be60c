// Helpers that reach outside the game: the desktop's browser and a name for a computer player.
#pragma once

#include <string>

// Opens url with the desktop's opener, xdg-open, given the address as its one argument and no
// shell in between. True if the opener ran and exited with status 0.
bool open_url(std::string url);

// A first name from a fixed list of 33, chosen with rand(); the same sequence on every run.
std::string get_cpu_name();
