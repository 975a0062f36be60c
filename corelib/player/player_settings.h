// The player's settings in force: read from their data folder, applied to sound and speech, saved.
#pragma once

#include <functional>
#include <string>

#include "corelib/player/settings_file.h"

// The file's name inside the player's data folder.
constexpr const char* settings_file_name = "settings.json";
// Where the large-print view kept its choices before they joined the settings.
constexpr const char* old_large_print_file_name = "large_print.txt";

const player_settings& settings_now();
// Reads the settings file of this data folder (ending in "/"), applies what it holds and saves
// later changes there. A file that is missing leaves the defaults, one that cannot be used whole
// adds one line to the log. A folder that is not absolute is not used: the defaults apply and
// nothing is saved.
void use_settings_folder(const std::string& folder);
// Applies new settings at once and saves them when a data folder is known; a failed write keeps
// the last good file and is logged once.
void change_settings(const player_settings& s);
// Called after every change from anywhere (a quick key in the middle of the Settings menu, say);
// an empty function stops the calls.
void on_settings_changed(std::function<void()> f);
// Sound sits above this layer: the music and sound levels reach it through this hook, which the
// engine sets at start-up. Unset, the levels are kept here and reach no mixer.
void set_output_levels_hook(void (*apply)(int music, int sounds));

// The settings as scripts read them (tqx.settings): plain values, kept up to date. Speech values
// the player has not set read as the service's neutral ones (rate and pitch 0, volume 100).
struct settings_view {
    int music = 100;
    int sounds = 100;
    int speech_volume = 100;
    int speech_rate = 0;
    int speech_pitch = 0;
    std::string voice;
    std::string output_module;
    bool say_menu_positions = false;
    bool jump_by_first_letter = false;
    bool remember_menu_places = false;
    // Milliseconds; 0 when the player has not measured it.
    int rhythm_offset = 0;
    bool check_online = true;
};
settings_view& script_settings_view();
