// The scripts' clock, read from the monotonic clock: whole periods since creation, reset or set.
//
// Allegro's timers are not used: its timer thread credits a timer started while it sleeps (for
// another timer's next tick) with the time that had already passed, so a fresh or reset timer
// could count ticks early (a millisecond timer up to tens of ticks).
#include "corelib/allegro_stuff/timer.h"

#include <algorithm>
#include <cmath>

timer::timer(double secs) : secs(secs), start(clock::now()), base(0) {}

void timer::reset() {
    set_count(0);
}

int timer::get_count() {
    if (!(secs > 0)) return static_cast<int>(base);
    const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
    // Bounded so a tiny period cannot overflow the conversion; the count is handed out in 32 bits.
    const double ticks = std::min(std::floor(elapsed / secs), 4e18);
    return static_cast<int>(base + static_cast<std::int64_t>(ticks));
}

void timer::set_count(int count) {
    base = count;
    start = clock::now();
}
