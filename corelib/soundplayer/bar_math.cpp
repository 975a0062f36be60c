// The arithmetic of the power and direction bars.
#include "corelib/soundplayer/bar_math.h"

#include <algorithm>

double bar_clamp(bar_kind kind, double value) {
    if (kind == bar_kind::power) return value < 1 ? 1 : value;
    return std::clamp(value, -100.0, 100.0);
}

bool bar_is_automatic(bar_kind kind, int target, int min, int max) {
    if (kind == bar_kind::power) return target >= min;
    return min <= target && target <= max;
}

double bar_start(bar_kind kind, int min) {
    return bar_clamp(kind, min);
}

double bar_auto_step(bar_kind kind, double current, int x) {
    if (kind == bar_kind::power) return bar_clamp(kind, current + 1);
    return bar_clamp(kind, x);
}

bar_sweep bar_sweep_step(bar_kind kind, bar_sweep sweep, int min, int max) {
    const double value = bar_clamp(kind, sweep.value + sweep.direction);
    const double top = bar_clamp(kind, max);
    const double bottom = bar_clamp(kind, min);
    int direction = sweep.direction;
    if (value >= top)
        direction = -1;
    else if (value <= bottom)
        direction = 1;
    return {value, direction};
}
