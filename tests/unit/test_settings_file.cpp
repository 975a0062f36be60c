// The player's settings file: what is taken from good, damaged and hostile files, and the form
// written back.
#include <string>

#include <gtest/gtest.h>

#include "corelib/player/settings_file.h"

namespace {

// Feeds parse_settings texts from good to broken and checks the values and the problem text that
// come back, then checks what settings_json writes and that its text reads back as the same
// settings. The expected values start from a default player_settings, and a lambda changes only
// the fields its row is about, so a row also states that the other fields keep their defaults. The
// lambdas are passed as a plain function pointer, so they cannot capture anything. The last test
// looks at has_large_print, which depends on the keys found and not on their values.
player_settings with(void (*change)(player_settings&)) {
    player_settings s;
    change(s);
    return s;
}

// One text with the complete settings expected from it. The text is a std::string because some
// rows build theirs by repeating a character thousands of times.
struct file_case {
    const char* name;
    std::string text;
    player_settings want;
    // Empty: nothing to log; else the start of the one line logged.
    const char* problem;
};

// Two kinds of trouble have different costs. A value that cannot be used costs only its own key:
// with music at 101 and sounds at 50, the 50 is still taken. A text that does not parse, has
// another version or is too large gives all defaults, even when a good music value stands before
// the place where it breaks.
TEST(SettingsFile, EachValueUsedOrLeftAtItsDefault) {
    const player_settings defaults;
    // Some ranges are pinned from both sides of an end: music takes 100 and refuses 101,
    // speech_rate takes -100 and refuses -101. The refused keys are listed in an order of their
    // own, not that of the text: the row with wrong types has say_menu_positions before
    // speech_pitch, but its message names speech_pitch first. A new row with several bad keys has
    // to follow the message's order.
    const file_case cases[] = {
        {"an empty object is all defaults", "{}", defaults, ""},
        {"every value", R"({"version": 1, "music": 30, "sounds": 70, "speech_volume": -20,
            "speech_rate": 40, "speech_pitch": 10, "voice": "second", "output_module": "espeak-ng",
            "say_menu_positions": true, "jump_by_first_letter": true,
            "remember_menu_places": true})",
         with([](player_settings& s) {
             s.music = 30;
             s.sounds = 70;
             s.speech_volume = -20;
             s.speech_rate = 40;
             s.speech_pitch = 10;
             s.voice = "second";
             s.output_module = "espeak-ng";
             // These three fields have other names in the file: say_menu_positions,
             // jump_by_first_letter and remember_menu_places.
             s.say_positions = s.jump_by_letter = s.remember_places = true;
         }),
         ""},
        {"no version is the present one", R"({"music": 0})",
         with([](player_settings& s) { s.music = 0; }), ""},
        {"the ends of the ranges", R"({"music": 100, "sounds": 0, "speech_rate": -100,
            "speech_pitch": 100})",
         with([](player_settings& s) {
             // The text also sets music to 100, which is its default, so no line here shows it.
             // That 100 was accepted and not refused is seen only from the empty problem.
             s.sounds = 0;
             s.speech_rate = -100;
             s.speech_pitch = 100;
         }),
         ""},
        {"a fraction is rounded", R"({"music": 45.6})",
         with([](player_settings& s) { s.music = 46; }), ""},
        {"null leaves a speech value to the service", R"({"speech_rate": null, "voice": null})",
         defaults, ""},
        {"unknown keys are ignored", R"({"colour": "red", "music": 50})",
         with([](player_settings& s) { s.music = 50; }), ""},
        {"escapes in names", R"({"voice": "Anna \"A\" \u00e9\ud83c\udf83"})",
         with([](player_settings& s) { s.voice = "Anna \"A\" \xC3\xA9\xF0\x9F\x8E\x83"; }), ""},
        {"one above the range", R"({"music": 101, "sounds": 50})",
         with([](player_settings& s) { s.sounds = 50; }),
         "Settings file has values the game cannot use; their defaults are used: music."},
        {"below the range", R"({"music": -10, "speech_rate": -101})", defaults,
         "Settings file has values the game cannot use; their defaults are used: music, "
         "speech_rate."},
        {"a number too large for a double", R"({"music": 1e400})", defaults,
         "Settings file has values the game cannot use; their defaults are used: music."},
        {"wrong types keep their defaults, the rest is used",
         R"({"music": "loud", "sounds": true, "voice": 3, "say_menu_positions": 1,
            "speech_pitch": [10], "speech_rate": 20})",
         with([](player_settings& s) { s.speech_rate = 20; }),
         "Settings file has values the game cannot use; their defaults are used: music, sounds, "
         "speech_pitch, voice, say_menu_positions."},
        {"the rhythm timing, early or late", R"({"rhythm_offset": 52})",
         with([](player_settings& s) { s.rhythm_offset = 52; }), ""},
        {"the rhythm timing at its limits", R"({"rhythm_offset": -400})",
         with([](player_settings& s) { s.rhythm_offset = -400; }), ""},
        {"a rhythm timing too far from the beat, or not a number",
         R"({"rhythm_offset": 401, "music": 40})", with([](player_settings& s) { s.music = 40; }),
         "Settings file has values the game cannot use; their defaults are used: rhythm_offset."},
        {"a rhythm timing as text", R"({"rhythm_offset": "50"})", defaults,
         "Settings file has values the game cannot use; their defaults are used: rhythm_offset."},
        {"the large-print view", R"({"large_print": false, "large_print_size": 7,
            "large_print_colours": "yellow on black"})",
         with([](player_settings& s) {
             s.large_print = false;
             s.print_size = 7;
             // The colours are kept as a number but stand in the file as a name: 2 is "yellow on
             // black" and 1 is "black on white". The match is exact, so "Yellow on black" with a
             // capital is refused in a later row.
             s.print_colours = 2;
         }),
         ""},
        {"the smallest print, black on white",
         R"({"large_print_size": 1, "large_print_colours": "black on white"})",
         with([](player_settings& s) {
             // The lowest size accepted; the rows below refuse 0 and 8, the neighbours of the
             // range 1 to 7.
             s.print_size = 1;
             s.print_colours = 1;
         }),
         ""},
        {"print sizes outside 1 to 7", R"({"large_print_size": 0, "music": 20})",
         with([](player_settings& s) { s.music = 20; }),
         "Settings file has values the game cannot use; their defaults are used: "
         "large_print_size."},
        {"large-print values of the wrong kind or unknown",
         R"({"large_print": "off", "large_print_size": 8,
            "large_print_colours": "Yellow on black"})",
         defaults,
         "Settings file has values the game cannot use; their defaults are used: large_print, "
         "large_print_size, large_print_colours."},
        {"colours that are not a name", R"({"large_print_colours": 2, "large_print_size": "4"})",
         defaults,
         "Settings file has values the game cannot use; their defaults are used: "
         "large_print_size, large_print_colours."},
        {"kept offline", R"({"check_online": false})",
         with([](player_settings& s) { s.check_online = false; }), ""},
        {"going online is a yes or no", R"({"check_online": "no", "music": 10})",
         with([](player_settings& s) { s.music = 10; }),
         "Settings file has values the game cannot use; their defaults are used: check_online."},
        {"a name with a line break would be a command to the service",
         "{\"voice\": \"a\\nSET SELF RATE 100\"}", defaults,
         "Settings file has values the game cannot use; their defaults are used: voice."},
        {"a name far too long", "{\"voice\": \"" + std::string(300, 'a') + "\"}", defaults,
         "Settings file has values the game cannot use; their defaults are used: voice."},
        {"empty", "", defaults, "Settings file is empty; the defaults are used."},
        {"only spaces", " \n\t ", defaults, "Settings file is empty; the defaults are used."},
        {"not JSON", "music = 50", defaults, "Settings file is damaged"},
        {"cut short", R"({"music": 50, "sounds": )", defaults, "Settings file is damaged"},
        {"text after the object", R"({"music": 50} x)", defaults, "Settings file is damaged"},
        {"a list, not an object", "[50]", defaults, "Settings file is damaged"},
        {"a lone number", "50", defaults, "Settings file is damaged"},
        {"a control character inside a string", "{\"voice\": \"a\x01\"}", defaults,
         "Settings file is damaged"},
        {"a lone surrogate", R"({"voice": "\ud83c"})", defaults, "Settings file is damaged"},
        {"deep nesting", "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}",
         defaults, "Settings file is damaged (nested too deeply)"},
        {"another version", R"({"version": 2, "music": 50})", defaults,
         "Settings file is of an unknown version; the defaults are used."},
        {"a version that is not a number", R"({"version": "1", "music": 50})", defaults,
         "Settings file is of an unknown version; the defaults are used."},
        {"ten megabytes", "{\"voice\": \"" + std::string(10 * 1024 * 1024, 'a') + "\"}", defaults,
         "Settings file is too large; the defaults are used."},
    };
    for (const file_case& c : cases) {
        const settings_read r = parse_settings(c.text);
        // A failure here gives the row's name but not which field differs.
        EXPECT_TRUE(r.values == c.want) << c.name;
        // The empty problem needs a branch of its own, because rfind of an empty string at 0
        // returns 0 for whatever text was given and the check would pass. In the other branch,
        // rfind with position 0 can match only at the very start, so it tests a prefix: "Settings
        // file is damaged" also accepts a message that goes on with details in brackets.
        if (*c.problem == '\0')
            EXPECT_EQ("", r.problem) << c.name;
        else
            EXPECT_EQ(0u, r.problem.rfind(c.problem, 0)) << c.name << ": " << r.problem;
        // Some texts hold line breaks, one of them inside a voice name, and none may reach the
        // message, or one problem would take up several lines in the log.
        EXPECT_EQ(std::string::npos, r.problem.find('\n')) << c.name << ": one line";
    }
}

TEST(SettingsFile, WrittenFormReadsBackTheSame) {
    // The first entry is written with some keys left out, so it checks that a missing key reads
    // back as its default. The second checks that changed values are written at all: one left out
    // would come back as the default and differ.
    const player_settings cases[] = {
        player_settings(),
        with([](player_settings& s) {
            s.music = 0;
            s.sounds = 10;
            s.speech_volume = -100;
            s.speech_rate = 100;
            // A zero has to come back as the zero that was set, so the writer may not take it for
            // a value that is unset.
            s.speech_pitch = 0;
            // The quotes and the backslash must be escaped in the text, or the string would end
            // early or change its meaning; the last two bytes are one UTF-8 letter.
            s.voice = "Anna \"A\" \\ \xC3\xA9";
            s.output_module = "espeak-ng";
            s.say_positions = true;
            s.remember_places = true;
            s.large_print = false;
            s.print_size = 1;
            s.print_colours = 2;
            s.rhythm_offset = -35;
            s.check_online = false;
        }),
    };
    for (const player_settings& s : cases) {
        const settings_read r = parse_settings(settings_json(s));
        // Checked apart from the values, since a refused key falls back to its default and could
        // go unseen where the default was expected anyway.
        EXPECT_EQ("", r.problem);
        EXPECT_TRUE(r.values == s) << settings_json(s);
    }
}

TEST(SettingsFile, DefaultsWriteNoSpeechValues) {
    const std::string text = settings_json(player_settings());
    // The searched pieces include the space after the colon, so a change in the writer's spacing
    // fails here even if the text still parses.
    EXPECT_NE(std::string::npos, text.find("\"version\": 1"));
    EXPECT_NE(std::string::npos, text.find("\"music\": 100"));
    // Leaving the key out reads back like null does, as a value left to the speech service. The
    // search covers the whole text, so the word may not turn up in another key or value either.
    EXPECT_EQ(std::string::npos, text.find("speech_rate"));
    EXPECT_EQ(std::string::npos, text.find("voice"));
    // The timing is left out at its default too, unlike the music, large-print and online keys,
    // which are written even when unchanged.
    EXPECT_EQ(std::string::npos, text.find("rhythm_offset"));
    EXPECT_NE(std::string::npos, text.find("\"large_print\": true"));
    EXPECT_NE(std::string::npos, text.find("\"large_print_size\": 4"));
    EXPECT_NE(std::string::npos, text.find("\"large_print_colours\": \"white on black\""));
    // The game asks its maker's server unless the player said otherwise.
    EXPECT_NE(std::string::npos, text.find("\"check_online\": true"));
}

// One of the three large-print keys is enough, and it need not have a usable value: "nonsense" is
// no colour name, yet its key counts as present.
TEST(SettingsFile, TellsWhetherTheLargePrintKeysWereThere) {
    const struct {
        const char* text;
        bool has;
    } cases[] = {
        {"{}", false},
        {R"({"music": 50})", false},
        {R"({"large_print": true})", true},
        {R"({"large_print_size": 3})", true},
        {R"({"large_print_colours": "nonsense"})", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.has, parse_settings(c.text).has_large_print) << c.text;
}

} // namespace
