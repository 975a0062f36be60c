// The large-print view's sizes: the line in focus keeps the largest size that fits, the heading,
// the place and the captions give way.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "corelib/player/print_fit.h"

namespace {

// A stand-in font: every letter half as wide as the size, lines as tall as the size. A text of
// `letters` letters whose longest word has `word` letters, wrapped to `width` pixels.
print_fit::height_at text(int letters, int width, int word = 0) {
    return [=](int px) {
        if (word * px / 2.0 > width) return INT_MAX / 8;
        return static_cast<int>(std::ceil(letters * px / (2.0 * width))) * px;
    };
}

// Two texts one under the other at one size (the title and the menu's intro).
print_fit::height_at both(print_fit::height_at a, print_fit::height_at b) {
    return [=](int px) { return a(px) + b(px); };
}

// The player's print sizes 1 to 7 as factors.
const double scales[] = {0.6, 0.75, 0.9, 1.0, 1.2, 1.45, 1.75};

struct view_case {
    const char* name;
    int height, gap;
    double scale;
    print_fit::view_parts parts;
    print_fit::view_sizes expected;
};

TEST(PrintFit, TheItemIsTheLastToShrink) {
    // The main menu: "Gloam Manor", its intro, "Single game play" and "1 of 7".
    const auto menu = [](int width) {
        return print_fit::view_parts{both(text(11, width), text(49, width)), text(16, width),
                                     text(6, width)};
    };
    const view_case cases[] = {
        {"640x480 size 4: each part at its own ceiling",
         480,
         8,
         1.0,
         menu(608),
         {33, 67, 47, 28, 235}},
        {"640x480 size 7: the item two lines at its ceiling, the intro shrinks",
         480,
         8,
         1.75,
         menu(608),
         {42, 120, 75, 49, 7}},
        {"360x270 size 7: the item stays at its ceiling, the heading shrinks most",
         270,
         4,
         1.75,
         menu(342),
         {23, 67, 47, 27, 4}},
        {"a long item alone shrinks only to what the window holds",
         480,
         8,
         1.75,
         {nullptr, text(100, 608), nullptr},
         {0, 67, 0, 49, 46}},
        {"a word wider than the view at a size is not drawn at it",
         480,
         8,
         1.0,
         {nullptr, text(10, 100, 10), nullptr},
         {0, 20, 0, 20, 428}},
        {"a window too small for anything: the smallest size, no captions",
         40,
         8,
         1.0,
         {nullptr, text(16, 608), nullptr},
         {0, 16, 0, 2, 0}},
        {"no item: the heading at its ceiling, the captions larger",
         480,
         8,
         1.0,
         {text(11, 608), nullptr, nullptr},
         {33, 0, 0, 43, 423}},
    };
    for (const view_case& c : cases) {
        SCOPED_TRACE(c.name);
        const print_fit::view_sizes got = print_fit::fit_view(c.height, c.gap, c.scale, c.parts);
        EXPECT_EQ(c.expected.heading_px, got.heading_px);
        EXPECT_EQ(c.expected.item_px, got.item_px);
        EXPECT_EQ(c.expected.place_px, got.place_px);
        EXPECT_EQ(c.expected.caption_ceiling, got.caption_ceiling);
        EXPECT_EQ(c.expected.caption_room, got.caption_room);
    }
}

// A larger print size never makes the item smaller, and nothing else is larger than it.
TEST(PrintFit, TheItemGrowsWithTheSize) {
    struct window {
        int width, height;
    };
    for (const window win : {window{360, 270}, window{640, 480}, window{1024, 768}}) {
        const int gap = std::max(8, win.width / 40) / 2, width = win.width - 4 * gap;
        const print_fit::view_parts parts{both(text(11, width), text(49, width)), text(16, width),
                                          text(6, width)};
        int before = 0;
        for (double scale : scales) {
            SCOPED_TRACE(std::to_string(win.width) + "x" + std::to_string(win.height) + " at " +
                         std::to_string(scale));
            const print_fit::view_sizes got = print_fit::fit_view(win.height, gap, scale, parts);
            EXPECT_GE(got.item_px, before);
            EXPECT_LE(got.heading_px, got.item_px);
            EXPECT_LE(got.place_px, got.item_px);
            before = got.item_px;
        }
    }
}

TEST(PrintFit, Sizes) {
    struct size_case {
        const char* name;
        int px, rounded;
    } cases[] = {
        {"below the smallest", 3, 16}, {"the smallest", 16, 16},  {"between two steps", 70, 67},
        {"on a step", 120, 120},       {"the largest", 348, 348}, {"beyond the largest", 900, 348},
    };
    for (const size_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rounded, print_fit::rounded(c.px));
    }
    // The tallest size that fits: a text one line tall at every size.
    const auto line = [](int px) { return px; };
    EXPECT_EQ(42, print_fit::largest_fitting(line, 46, 100));
    EXPECT_EQ(47, print_fit::largest_fitting(line, 47, 100)) << "exactly at the room";
    EXPECT_EQ(95, print_fit::largest_fitting(line, 500, 100)) << "held to the ceiling";
    EXPECT_EQ(16, print_fit::largest_fitting(line, 5, 100)) << "nothing fits: the smallest";
}

} // namespace
