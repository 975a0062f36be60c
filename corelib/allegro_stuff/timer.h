// The scripts' clock: a count of fixed-length ticks that advances in real time.
#pragma once

#include "corelib/allegro_stuff/allegro_handles.h"

class timer {
  public:
    // secs: the tick length in seconds. A length that is not a positive number makes a clock
    // that never ticks: its count stays at whatever it was last set or reset to.
    explicit timer(double secs);
    timer(const timer&) = delete;
    timer& operator=(const timer&) = delete;

    void reset();
    int get_count();
    void set_count(int count);

  private:
    allegro_timer_ptr t;
    // The count of a clock that has no platform timer.
    int still_count = 0;
};
