// Timing bars: a looping sound sweeps in pitch or across the stereo field until the value is
// reached or the player presses Space.
#pragma once

#include <string>

// Result of a bar that could not play its sound, or that the player left with Escape or Alt+F4.
constexpr int bar_cancelled = -100;
// Result of a bar the player left with Backspace.
constexpr int bar_backspace = -101;
// Result of a bar the player stopped with F1 to hear the game's help; the caller runs it again.
constexpr int bar_help = -102;

// The pitch reached (percent). Automatic up to p when p >= min; otherwise the player's sweep
// between min and max, one step every wait seconds.
int power_bar(std::string soundstring, int p, int min, int max, float wait);
// The pan reached (-100 to 100). Automatic up to d when min <= d <= max; otherwise the player's.
int direction_bar(std::string soundstring, int d, int min, int max, float wait);
