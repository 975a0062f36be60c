// A complete main menu for a game on the engine: play, instructions, sounds, extras, credits,
// the supporter page and exit.
#pragma once

#include <functional>
#include <string>
#include <vector>

class sound;

// The maker's supporter page, opened by the menu's supporter item.
extern const char* const supporter_url;

// Shows the menu until the player plays, exits, leaves or picks an extra item. Returns "play",
// "exit", "escape", "invalid" or the chosen extra item's own text.
std::string generic_menu(std::vector<std::string> extra_items, std::string music,
                         bool learn_sounds_yes, std::string select, std::string move);

// The menu fades its music and opens the learn-sounds menu with the sound player utilities, which
// sit above the menu helpers: the engine passes in fade and learn_sounds here at start-up. Until
// then the music stops without a fade and the learn-sounds item returns to the menu at once.
void set_generic_menu_sound_helpers(std::function<void(sound*, int, int, float)> fade,
                                    std::function<void(std::string)> learn_sounds);
