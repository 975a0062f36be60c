// A complete main menu for a game on the engine: play, instructions, sounds, extras, credits,
// the supporter page and exit.
#pragma once

#include <string>
#include <vector>

// The maker's supporter page, opened by the menu's supporter item.
extern const char* const supporter_url;

// Shows the menu until the player plays, exits, leaves or picks an extra item. Returns "play",
// "exit", "escape", "invalid" or the chosen extra item's own text.
std::string generic_menu(std::vector<std::string> extra_items, std::string music,
                         bool learn_sounds_yes, std::string select, std::string move);
