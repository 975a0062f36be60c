// Helpers that reach outside the game: the desktop's browser and a name for a computer player.
#pragma once

#include <string>

// Opens url with the desktop's opener, xdg-open, given the address as its one argument and no
// shell in between. True if the opener exited with status 0, or was still running (a browser
// started directly) after two seconds: the game does not wait for the browser. False when it
// failed or could not be started, and for an address starting with "-", which the opener would
// read as an option.
bool open_url(std::string url);

// A first name from a fixed list of 33, chosen with rand(); the same sequence on every run.
std::string get_cpu_name();
