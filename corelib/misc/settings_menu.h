// The player's Settings menu: levels, voice and menu options, changed with Left and Right.
#pragma once

#include <functional>
#include <optional>
#include <string>

class sound;

// The HRTF test menu, which sits above this layer: it runs the menu and returns the chosen data
// set's id ("" for none); describe gives a data set's id in the player's words. The engine sets
// it at start-up; unset, the 3D sound item only says its value.
struct hrtf_chooser {
    std::function<std::string()> choose;
    std::function<std::string(const std::string&)> describe;
};
void set_hrtf_chooser(hrtf_chooser chooser);

// A speech value of the service's -100 to 100 in the player's words: "normal" when unset or 0,
// else percent: the volume of the loudest ("80 percent"), the rate and the pitch from normal
// ("20 percent faster", "10 percent lower").
std::string speech_volume_words(const std::optional<int>& v);
std::string speech_rate_words(const std::optional<int>& v);
std::string speech_pitch_words(const std::optional<int>& v);

// Runs until Back or Escape. Every change is heard at once and saved; select and move are the
// cue sounds (either may be null).
void settings_menu(sound* select, sound* move);
