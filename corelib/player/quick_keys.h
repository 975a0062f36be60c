// The player's quick keys, answered by the engine wherever the game reads keys: music and game
// sounds louder or quieter, speech slower or faster, the last words again.
#pragma once

#include <allegro5/allegro.h>

namespace quick_keys {

// Page Up / Page Down: music louder / quieter; F3 / F4: game sounds quieter / louder;
// F5 / F6: speech slower / faster; F2: the last text again, Shift+F2: one further back.
// Only without Ctrl, Alt or the logo key, so those combinations stay the game's.
bool is_quick_keycode(int keycode);

// Acts on every quick key pressed since the last look. Every place that waits or reads keys
// calls it; the first call starts listening.
void look();

// Whether this event, taken from another keyboard queue, is a quick key's press or typed
// character: those are the player's, never the game's.
bool take(const ALLEGRO_EVENT& event);

} // namespace quick_keys
