// The player's Settings menu: levels, voice, menu options, rhythm timing, large print, going
// online; Left and Right change them.
#include "corelib/misc/settings_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "corelib/allegro_stuff/dynamic_menu.h"
#include "corelib/misc/rhythm_timing.h"
#include "corelib/player/player_settings.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/speech_settings.h"

namespace {

// Runs a menu in which each line shows a setting and its value, and stores each change as soon as
// it is made. A change takes one path: apply copies the current settings, change steps one field,
// change_settings stores the copy, and item_text words the new value for speech. A callback
// refills the menu's lines whenever the settings change. The numbers below tie this together,
// serving as menu positions, as results of the menu's run and as switch cases. They start at 1
// because a result of 0 or less means the player left.
enum item {
    music_item = 1,
    sounds_item,
    speech_volume_item,
    speech_rate_item,
    speech_pitch_item,
    voice_item,
    module_item,
    positions_item,
    letters_item,
    places_item,
    rhythm_item,
    print_item,
    print_size_item,
    print_colours_item,
    online_item,
    reset_item,
    back_item,
};
// The back item must stay last: fill stops at this number, so an item placed after it would not be
// shown.
constexpr unsigned int item_count = back_item;
// Used for volumes and speech values; the print size moves by 1 instead.
constexpr int step = 10;
// Left and Right nudge the measured rhythm timing by this many milliseconds.
constexpr int rhythm_step = 10;

const char* const intro =
    "Settings. Left and right arrows change the highlighted setting; escape goes back.";

std::string on_off(bool v) {
    return v ? "on" : "off";
}

// An unset value is worded differently from any number, 0 included, since it means the player has
// chosen none.
std::string speech_value(const std::optional<int>& v) {
    return v ? std::to_string(*v) : std::string("default");
}

std::string name_value(const std::string& v) {
    return v.empty() ? std::string("default") : v;
}

std::string rhythm_value(const std::optional<int>& v) {
    // Unset and 0 are different states: no measurement yet, and presses exactly on the beat.
    if (!v) return "not measured";
    if (*v == 0) return "on the beat";
    // The sign becomes "early" or "late": -30 reads "30 milliseconds early", 1 reads "1
    // millisecond late".
    const int ms = *v < 0 ? -*v : *v;
    return std::to_string(ms) + (ms == 1 ? " millisecond " : " milliseconds ") +
           (*v < 0 ? "early" : "late");
}

std::string item_text(unsigned int i, const player_settings& s) {
    switch (i) {
    case music_item:
        return "Music volume: " + std::to_string(s.music) + " percent";
    case sounds_item:
        return "Game sounds volume: " + std::to_string(s.sounds) + " percent";
    case speech_volume_item:
        return "Speech volume: " + speech_value(s.speech_volume);
    case speech_rate_item:
        return "Speech rate: " + speech_value(s.speech_rate);
    case speech_pitch_item:
        return "Speech pitch: " + speech_value(s.speech_pitch);
    case voice_item:
        return "Voice: " + name_value(s.voice);
    case module_item:
        return "Speech output: " + name_value(s.output_module);
    case positions_item:
        return "Say menu positions: " + on_off(s.say_positions);
    case letters_item:
        return "Jump by first letter: " + on_off(s.jump_by_letter);
    case places_item:
        return "Remember menu places: " + on_off(s.remember_places);
    case rhythm_item:
        return "Rhythm timing: " + rhythm_value(s.rhythm_offset);
    case print_item:
        return "Large print: " + on_off(s.large_print);
    case print_size_item:
        return "Large print size: " + std::to_string(s.print_size);
    case print_colours_item:
        // The index must lie within the list of names; change keeps it there by wrapping.
        return std::string("Large print colours: ") + print_colour_names[s.print_colours];
    case online_item:
        return "Check online for new games: " + on_off(s.check_online);
    case reset_item:
        return "Reset to defaults";
    default:
        return "Back";
    }
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

void step_speech(std::optional<int>& v, int by, int (*now)()) {
    // An unset value starts from what the speech service reports now, so the first step is a small
    // move from what the player hears. If now() gives 20, one step right stores 30, within the
    // bounds. From then on the value is set.
    v = clamp((v ? *v : now()) + by, speech_min, speech_max);
}

// The next name in a list the service gives, "default" (empty) first, wrapping both ways.
void step_name(std::string& v, int by, const std::vector<std::string>& names) {
    std::vector<std::string> all{std::string()};
    all.insert(all.end(), names.begin(), names.end());
    // A stored name that the list does not hold leaves this at 0, so stepping goes on from
    // "default".
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == v) at = i;
    const std::size_t n = all.size();
    // Only the sign of by counts. Going left adds n - 1 instead of subtracting 1, which keeps the
    // unsigned sum from passing below zero. With two names n is 3: left from 0 gives (0 + 3 + 2) %
    // 3 = 2, the last name, and right from 2 gives 0, the default.
    v = all[(at + n + (by > 0 ? 1 : n - 1)) % n];
}

// A change of the highlighted setting by one step; false for items without a value.
bool change(unsigned int i, int by, player_settings& s) {
    switch (i) {
    case music_item:
        s.music = clamp(s.music + by * step, level_min, level_max);
        return true;
    case sounds_item:
        s.sounds = clamp(s.sounds + by * step, level_min, level_max);
        return true;
    case speech_volume_item:
        step_speech(s.speech_volume, by * step, speech_volume_now);
        return true;
    case speech_rate_item:
        step_speech(s.speech_rate, by * step, speech_rate_now);
        return true;
    case speech_pitch_item:
        step_speech(s.speech_pitch, by * step, speech_pitch_now);
        return true;
    case voice_item:
        step_name(s.voice, by, speech_voices());
        return true;
    case module_item:
        step_name(s.output_module, by, speech_output_modules());
        // A voice belongs to its module.
        s.voice.clear();
        return true;
    case positions_item:
        // An on/off setting ignores the direction: either arrow flips it.
        s.say_positions = !s.say_positions;
        return true;
    case letters_item:
        s.jump_by_letter = !s.jump_by_letter;
        return true;
    case places_item:
        s.remember_places = !s.remember_places;
        return true;
    case rhythm_item:
        // Without a measurement the nudge starts from 0, so one press of Right stores 10 and the
        // line no longer says "not measured".
        s.rhythm_offset = clamp(s.rhythm_offset.value_or(0) + by * rhythm_step,
                                -rhythm_offset_limit, rhythm_offset_limit);
        return true;
    case print_item:
        s.large_print = !s.large_print;
        return true;
    case print_size_item:
        s.print_size = clamp(s.print_size + by, print_size_min, print_size_max);
        return true;
    case print_colours_item:
        // Adding the count first keeps the sum from going negative, so Left from the first colours
        // wraps to the last.
        s.print_colours = (s.print_colours + print_colour_count + by) % print_colour_count;
        return true;
    case online_item:
        s.check_online = !s.check_online;
        return true;
    default:
        // Reset and Back have no value; apply then stores and says nothing.
        return false;
    }
}

void fill(dynamic_menu& menu, const player_settings& s) {
    // Items are added in the order of their numbers, starting at 1, so that an item's position
    // equals its number.
    for (unsigned int i = 1; i <= item_count; ++i)
        menu.add_item_text(item_text(i, s), i, nullptr, nullptr);
}

} // namespace

void settings_menu(sound* select, sound* move) {
    dynamic_menu menu(item_count);
    menu.select = select;
    menu.move = move;
    fill(menu, settings_now());
    // Every change shows in the items, also one made by a quick key while the menu runs.
    struct watch {
        explicit watch(dynamic_menu& m) {
            // Holds the menu by reference, so the callback must not outlive it.
            on_settings_changed([&m] { fill(m, settings_now()); });
        }
        // Being declared after the menu, this object is destroyed first and takes the callback
        // away while the menu still exists.
        ~watch() { on_settings_changed(nullptr); }
    } watching(menu);
    screen_reader reader;
    // Heard at once: the new value, in the new voice, over the music at its new level.
    auto apply = [&](unsigned int position, int by) {
        // Works on a copy, so the stored settings are untouched when the item turns out to have no
        // value.
        player_settings s = settings_now();
        if (!change(position, by, s)) return;
        change_settings(s);
        reader.speak_any_interrupt(item_text(position, s));
    };
    menu.other_keys = [&](int keycode, unsigned int position) {
        if (keycode == ALLEGRO_KEY_LEFT) apply(position, -1);
        if (keycode == ALLEGRO_KEY_RIGHT) apply(position, 1);
    };
    unsigned int position = 1;
    // The introduction is given to the first run only; it is cleared below before the menu opens
    // again.
    std::string text = intro;
    bool announce = true;
    for (;;) {
        const int chosen = menu.run_extended("", text, position, announce);
        // Nothing is left to save or undo here: each change was stored when it was made.
        if (chosen <= 0 || chosen == back_item) return;
        // The menu opens again on the item just chosen, so Enter on a volume or a name changes
        // nothing and returns to it.
        position = static_cast<unsigned int>(chosen);
        text.clear();
        announce = true;
        if (chosen == reset_item) {
            // Replaces all the settings at once, the measured rhythm timing among them.
            change_settings(player_settings());
            reader.speak_any_interrupt("Settings reset to defaults.");
            position = 1;
        } else if (chosen == rhythm_item) {
            // The tap-along says its own outcome; the menu comes back without talking over it.
            rhythm_timing();
            announce = false;
        } else if ((chosen >= positions_item && chosen <= print_item) || chosen == online_item) {
            // Enter flips an on/off setting just as an arrow does. The range test relies on the
            // order of the enum: between positions_item and print_item all are on/off except
            // rhythm_item, which the branch above has taken. A new item placed in that range would
            // be stepped by Enter too.
            apply(position, 1);
            announce = false;
        }
    }
}
