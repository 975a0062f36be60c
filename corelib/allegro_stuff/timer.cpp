// The scripts' clock, counted by an Allegro timer that no event queue listens to.
#include "corelib/allegro_stuff/timer.h"

#include <cmath>

#include "corelib/allegro_stuff/platform_system.h"

timer::timer(double secs) {
    // Allegro asserts on a period that is not positive, so such a timer is never asked for.
    if (!(secs > 0) || !std::isfinite(secs) || !ensure_platform_system()) return;
    t.reset(al_create_timer(secs));
    if (ALLEGRO_TIMER* p = t.get()) al_start_timer(p);
}

void timer::reset() {
    set_count(0);
}

int timer::get_count() {
    ALLEGRO_TIMER* p = t.get();
    if (!p) return still_count;
    return static_cast<int>(al_get_timer_count(p));
}

void timer::set_count(int count) {
    ALLEGRO_TIMER* p = t.get();
    if (!p) {
        still_count = count;
        return;
    }
    // Restarting begins a full period, so the next tick comes one period after the change.
    al_stop_timer(p);
    al_set_timer_count(p, count);
    al_start_timer(p);
}
