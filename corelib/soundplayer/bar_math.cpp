// The arithmetic of the power and direction bars.
#include "corelib/soundplayer/bar_math.h"

#include <algorithm>
#include <cmath>

double bar_clamp(bar_kind kind, double value) {
    if (kind == bar_kind::power) return value < 1 ? 1 : value;
    return std::clamp(value, -100.0, 100.0);
}

bool bar_is_automatic(bar_kind kind, int target, int min, int max) {
    // For power max plays no part: with min 50 and max 100, a target of 120 still runs
    // automatically.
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
    // The top is tested first, so with min and max both 50 a rising sweep goes 51, 50, 49, 50, 49
    // and keeps moving.
    if (value >= top)
        direction = -1;
    else if (value <= bottom)
        direction = 1;
    return {value, direction};
}

double bar_rest_before_step(double elapsed, double wait, long done) {
    // Written as a negation so that a NaN wait also means no rest.
    if (!(wait > 0)) return 0;
    return std::max(0.0, static_cast<double>(done + 1) * wait - elapsed);
}

long bar_steps_due(double elapsed, double wait, long done) {
    if (!(wait > 0) || !(elapsed > 0)) return done + 1;
    // Bounded so that a stopped clock or a huge elapsed time cannot overflow the conversion.
    const double due = std::min(std::floor(elapsed / wait), 1e15);
    // With wait 0.05 and 3 steps done, 0.37 s gives 7, so the caller makes four steps; 0.19 s
    // gives 3, raised to 4.
    return std::max(done + 1, static_cast<long>(due));
}
