// Which files the learn-sounds menu offers and what each item is called.
#include <gtest/gtest.h>

#include "corelib/soundplayer/learn_sounds_names.h"

namespace {

// Each file name goes through learn_sounds_item_text, and the optional that comes back must be
// empty or hold the exact item text.
struct name_case {
    const char* file;
    const char* text; // null: not offered
};

TEST(LearnSoundsNames, FilterAndName) {
    // The rows pin where a name ends and what is refused: a.b-c.ogg stops at its first dot and
    // gives "a", while x-musical.ogg is refused although music.ogg is kept.
    const name_case cases[] = {
        {"step.ogg", "step"},
        {"boss-music.ogg", nullptr},
        {"hit-.ogg", nullptr},
        {"big-door-slam.opus", "big door slam"},
        {"menu_move.opus", "menu_move"},
        {"door-creak.opus", "door creak"},
        {"ambience-music-loop.ogg", nullptr},
        {"x-musical.ogg", nullptr},
        {"music.ogg", "music"},
        {"archive.tar.gz", "archive"},
        {"a.b-c.ogg", "a"},
        {"README", "README"},
        {"door-creak", "door creak"},
        {".hidden", nullptr},
        {".ogg", nullptr},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::optional<std::string> text = learn_sounds_item_text(c.file);
        if (!c.text) {
            EXPECT_FALSE(text.has_value()) << "offered as " << text.value_or("");
        } else {
            // Ends the test here, since reading an empty optional is undefined.
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(c.text, *text);
        }
    }
}

} // namespace
