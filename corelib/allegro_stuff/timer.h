// The scripts' clock: a count of fixed-length ticks that advances in real time.
#pragma once

#include <chrono>
#include <cstdint>

class timer {
  public:
    // secs: the tick length in seconds. A length that is not a positive number makes a clock
    // that never ticks: its count stays at whatever it was last set or reset to.
    explicit timer(double secs);

    // The count becomes 0 and the next tick comes a full period later.
    void reset();
    int get_count();
    // The count becomes `count` and the next tick comes a full period later.
    void set_count(int count);

  private:
    using clock = std::chrono::steady_clock;

    double secs;
    // Counting runs from `start`, when the count was `base`.
    clock::time_point start;
    std::int64_t base;
};
