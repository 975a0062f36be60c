// The player's settings and their file form: a small JSON object read value by value.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Levels are percent of the game's own mix (100 = as made, nothing louder). Speech values are in
// speech-dispatcher's units (-100 to 100); unset, and an empty voice or output module, leave the
// service's own defaults alone.
struct player_settings {
    int music = 100;
    int sounds = 100;
    std::optional<int> speech_volume;
    std::optional<int> speech_rate;
    std::optional<int> speech_pitch;
    std::string voice;
    std::string output_module;
    bool say_positions = false;
    bool jump_by_letter = false;
    bool remember_places = false;
    // How long after a beat is started the player's press on it lands, in milliseconds, as the
    // Settings menu's rhythm timing measured it; unset, rhythm games judge by the beat as started.
    std::optional<int> rhythm_offset;
    // The large-print view: shown or not, its size 1 to 7, and its colours (an index into
    // print_colour_names).
    bool large_print = true;
    int print_size = 4;
    int print_colours = 0;
    // Whether the game asks its maker's server for the current house at start; off keeps the
    // game offline, with its saved or built-in house.
    bool check_online = true;

    bool operator==(const player_settings& o) const;
    bool operator!=(const player_settings& o) const { return !(*this == o); }
};

constexpr int settings_version = 1;
constexpr int level_min = 0;
constexpr int level_max = 100;
constexpr int speech_min = -100;
constexpr int speech_max = 100;
// Further than this from the beat a press is no response to it, whatever the sound's delay.
constexpr int rhythm_offset_limit = 400;
constexpr int print_size_min = 1;
constexpr int print_size_max = 7;
constexpr const char* print_colour_names[] = {"white on black", "black on white",
                                              "yellow on black"};
constexpr int print_colour_count = sizeof print_colour_names / sizeof print_colour_names[0];
// A settings file is a few hundred bytes; anything far larger is not one, and is not read.
constexpr std::size_t settings_file_limit = 64 * 1024;
// Names from the speech service are short; a longer one, or one with control characters, would
// be a line of its own in the service's protocol.
constexpr std::size_t settings_name_limit = 200;

struct settings_read {
    player_settings values;
    // Empty when every value was usable; otherwise the one line to log (no line break).
    std::string problem;
    // Whether the file held any of the large-print keys (an older game kept them elsewhere).
    bool has_large_print = false;
};

// Reads the text of a settings file. Whatever cannot be used (the whole file when it is not a
// JSON object or is of another version, else each value of the wrong type or out of range)
// keeps its default.
settings_read parse_settings(const std::string& text);

// The file form of the settings: one value a line, unset speech values left out.
std::string settings_json(const player_settings& s);
