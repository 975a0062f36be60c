// The large-print view's sizes: which pixel size each part of the view gets in a window.
#pragma once

#include <functional>

namespace print_fit {

// No text is drawn smaller than this many pixels, whatever the window.
constexpr int smallest_px = 16;

// Text is drawn only at these sizes, each an eighth larger than the one before, so that the
// screens share a few loaded fonts.
int step_count();
int step_px(int step);
// The largest size not above px (the smallest when px is below it).
int rounded(int px);

// The height a text takes wrapped to the view's width at a size, or more than any window has
// when a word of it is wider than that width.
using height_at = std::function<int(int px)>;

// The largest size up to the ceiling at which the text takes no more than room; the smallest size
// when none does.
int largest_fitting(const height_at& tall, int room, int ceiling);

// What the view shows, each as its height at a size; a part that is not shown is null.
struct view_parts {
    height_at heading; // the title, the status line and the menu's intro, all at one size
    height_at item;    // the line in focus
    height_at place;   // "position of count" beneath it
};

// The sizes chosen, and the room left for the captions below (0: no room for them).
struct view_sizes {
    int heading_px = 0, item_px = 0, place_px = 0;
    int caption_ceiling = 0, caption_room = 0;
};

// The window's height, the gap between the view's parts and the player's print size as a factor.
// The line in focus is the last to shrink: it keeps the largest size that fits with the rest
// at the smallest size, then the place, the heading and the captions share what is left, in
// that order, none larger than the line in focus.
view_sizes fit_view(int height, int gap, double scale, const view_parts& parts);

} // namespace print_fit
