// The large-print view's sizes, from the window's height and the texts' heights at each size.
#include "corelib/player/print_fit.h"

#include <algorithm>

namespace print_fit {

namespace {

constexpr int size_steps[] = {16, 18, 20,  23,  26,  29,  33,  37,  42,  47,  53,  60,  67, 75,
                              85, 95, 107, 120, 135, 152, 171, 193, 217, 244, 275, 309, 348};
constexpr int size_step_count = sizeof size_steps / sizeof size_steps[0];
static_assert(size_steps[0] == smallest_px, "the first step is the smallest size");

int step_of(int px) {
    int step = 0;
    while (step + 1 < size_step_count && size_steps[step + 1] <= px)
        ++step;
    return step;
}

int height_of(const height_at& tall, int px) {
    return tall && px > 0 ? tall(px) : 0;
}

} // namespace

int step_count() {
    return size_step_count;
}

int step_px(int step) {
    return size_steps[std::clamp(step, 0, size_step_count - 1)];
}

int rounded(int px) {
    return size_steps[step_of(px)];
}

// A text's height grows with its size, so the sizes can be halved down to the answer.
int largest_fitting(const height_at& tall, int room, int ceiling) {
    int high = step_of(ceiling);
    if (tall(size_steps[high]) <= room) return size_steps[high];
    int low = 0;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (tall(size_steps[middle]) <= room)
            low = middle;
        else
            high = middle;
    }
    return size_steps[low];
}

view_sizes fit_view(int height, int gap, double scale, const view_parts& parts) {
    view_sizes sizes;
    const auto ceiling = [&](double share) { return static_cast<int>(height / share * scale); };
    // A gap above and below the view, and one beneath the heading.
    int room = height - 3 * gap;
    if (!parts.item) {
        if (parts.heading) {
            sizes.heading_px = largest_fitting(parts.heading, room, ceiling(14.0));
            room -= height_of(parts.heading, sizes.heading_px);
        }
        sizes.caption_ceiling = ceiling(11.0);
        sizes.caption_room = std::max(0, room);
        return sizes;
    }
    // One more gap between the line in focus and the captions.
    room -= gap;
    const int heading_least = height_of(parts.heading, smallest_px);
    const int place_least = height_of(parts.place, smallest_px);
    sizes.item_px = largest_fitting(parts.item, room - heading_least - place_least, ceiling(6.5));
    room -= height_of(parts.item, sizes.item_px);
    if (parts.place) {
        sizes.place_px = largest_fitting(parts.place, room - heading_least,
                                         std::min(ceiling(10.0), sizes.item_px));
        room -= height_of(parts.place, sizes.place_px);
    }
    if (parts.heading) {
        sizes.heading_px =
            largest_fitting(parts.heading, room, std::min(ceiling(14.0), sizes.item_px));
        room -= height_of(parts.heading, sizes.heading_px);
    }
    sizes.caption_ceiling = std::min(ceiling(17.0), sizes.item_px);
    sizes.caption_room = std::max(0, room);
    return sizes;
}

} // namespace print_fit
