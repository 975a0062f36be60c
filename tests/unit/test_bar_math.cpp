// The bars' arithmetic: mode choice, the automatic sweep's end, the player's sweep and its turns.
#include <gtest/gtest.h>

#include "corelib/soundplayer/bar_math.h"

namespace {

// A bar and what its automatic sweep must do. When automatic is false, steps and end are not
// looked at and stay 0.
struct auto_case {
    const char* name;
    bar_kind kind;
    int target, min, max;
    bool automatic;
    long steps;
    double end;
};

// Both ends are counted: 50 to 80 is 31 steps. Power adds one per step from its start, so it ends
// one above the target, at 81. With min 0 it starts on 1 and takes six steps, 0 to 5, ending on 7.
// Direction ends on the target itself, held within -100..100, so -120 ends at -100.
const auto_case auto_cases[] = {
    {"power 80 in 50..150 ends one above", bar_kind::power, 80, 50, 150, true, 31, 81},
    {"power target equal to min", bar_kind::power, 50, 50, 150, true, 1, 51},
    {"power ignores max", bar_kind::power, 200, 50, 100, true, 151, 201},
    {"power min below 1 starts on 1", bar_kind::power, 5, 0, 100, true, 6, 7},
    {"power below min asks the player", bar_kind::power, 49, 50, 150, false, 0, 0},
    {"power -1 asks the player", bar_kind::power, -1, 50, 150, false, 0, 0},
    {"direction 20 in -50..50", bar_kind::direction, 20, -50, 50, true, 71, 20},
    {"direction at min", bar_kind::direction, -50, -50, 50, true, 1, -50},
    {"direction at max", bar_kind::direction, 50, -50, 50, true, 101, 50},
    {"direction beyond the far left clamps", bar_kind::direction, -120, -150, 0, true, 31, -100},
    {"direction 999 asks the player", bar_kind::direction, 999, -50, 50, false, 0, 0},
    {"direction below min asks the player", bar_kind::direction, -51, -50, 50, false, 0, 0},
};

TEST(BarMath, AutomaticSweep) {
    for (const auto_case& c : auto_cases) {
        SCOPED_TRACE(c.name);
        // Must stop the test on a mismatch, because the sweep below makes sense only for a bar
        // that runs by itself.
        ASSERT_EQ(c.automatic, bar_is_automatic(c.kind, c.target, c.min, c.max));
        if (!c.automatic) continue;
        double value = bar_start(c.kind, c.min);
        long steps = 0;
        // x runs from min to target inclusive, so a target equal to min still makes one step. x
        // starts at the raw min, even where bar_start raised or clamped the value.
        for (long x = c.min; x <= c.target; ++x, ++steps)
            value = bar_auto_step(c.kind, value, static_cast<int>(x));
        EXPECT_EQ(c.steps, steps);
        EXPECT_DOUBLE_EQ(c.end, value);
    }
}

// start is the value the sweep begins with, which differs from min when min lies outside what the
// sound accepts.
struct start_case {
    const char* name;
    bar_kind kind;
    int min;
    double start;
};

TEST(BarMath, StartValueIsWhatTheSoundAccepts) {
    // Power is raised to at least 1; direction is clamped at both ends, to -100 and 100.
    const start_case cases[] = {
        {"pitch 50", bar_kind::power, 50, 50},
        {"pitch 0 raised to 1", bar_kind::power, 0, 1},
        {"pitch -20 raised to 1", bar_kind::power, -20, 1},
        {"pan -50", bar_kind::direction, -50, -50},
        {"pan -150 clamped", bar_kind::direction, -150, -100},
        {"pan 120 clamped", bar_kind::direction, 120, 100},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.start, bar_start(c.kind, c.min));
    }
}

// value and direction describe the sweep after the given number of steps, with direction 1 for
// rising and -1 for falling.
struct sweep_case {
    const char* name;
    bar_kind kind;
    int min, max;
    int steps;
    double value;
    int direction;
};

TEST(BarMath, PlayersSweepRunsBackAndForth) {
    // The turn happens in the step that reaches the limit: from 50, step 100 gives 150 with
    // direction already -1, and step 101 gives 149. The limits are the clamped ones. For power
    // 0..10 the sweep starts on 1, takes 9 steps up and 9 down, and is back on 1 at step 18. Pan
    // with max 150 turns at 100.
    const sweep_case cases[] = {
        {"pitch first step", bar_kind::power, 50, 150, 1, 51, 1},
        {"pitch reaches max and turns", bar_kind::power, 50, 150, 100, 150, -1},
        {"pitch falls after max", bar_kind::power, 50, 150, 101, 149, -1},
        {"pitch back at min turns up", bar_kind::power, 50, 150, 200, 50, 1},
        {"pitch rises again", bar_kind::power, 50, 150, 201, 51, 1},
        {"pan reaches max", bar_kind::direction, -50, 50, 100, 50, -1},
        {"pan falls after max", bar_kind::direction, -50, 50, 101, 49, -1},
        {"pan over the whole field", bar_kind::direction, -100, 100, 200, 100, -1},
        {"pan back at the far left", bar_kind::direction, -100, 100, 400, -100, 1},
        {"pan max beyond 100 turns at 100", bar_kind::direction, -50, 150, 150, 100, -1},
        {"pan then falls", bar_kind::direction, -50, 150, 151, 99, -1},
        {"pitch min below 1 turns at 1", bar_kind::power, 0, 10, 18, 1, 1},
        {"pitch then rises", bar_kind::power, 0, 10, 19, 2, 1},
    };
    for (const sweep_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player's sweep starts at the bar's start value and rises.
        bar_sweep sweep{bar_start(c.kind, c.min), 1};
        for (int i = 0; i < c.steps; ++i)
            sweep = bar_sweep_step(c.kind, sweep, c.min, c.max);
        EXPECT_DOUBLE_EQ(c.value, sweep.value);
        EXPECT_EQ(c.direction, sweep.direction);
    }
}

// done and due both count steps since the start, so due - done is how many to make now. rest is
// the time left until the next step.
struct pace_case {
    const char* name;
    double elapsed, wait;
    long done;
    double rest;
    long due;
};

// The sweep keeps to the clock: rests end on the next step's time, and a sweep behind it catches
// up.
TEST(BarMath, StepsKeepToTheClock) {
    // Step n belongs at n * wait. With 2 done and 0.05 elapsed, step 3 is due at 0.06, so the rest
    // is 0.01. At 0.1 five steps are due, so three are made at once. A wait of zero or less means
    // no rest and one more step than done.
    const pace_case cases[] = {
        {"at the start: a full step to wait, then one step", 0, 0.02, 0, 0.02, 1},
        {"part way to the next step", 0.05, 0.02, 2, 0.01, 3},
        {"on time after the rest", 0.06, 0.02, 2, 0, 3},
        {"a rest that ended early still makes one step", 0.019, 0.02, 0, 0.001, 1},
        {"a rest overslept by two steps: three at once", 0.1, 0.02, 2, 0, 5},
        {"a machine stalled for a second", 1.2, 0.02, 10, 0, 60},
        {"no wait: one step a look", 5, 0, 7, 0, 8},
        {"a negative wait likewise", 5, -1, 7, 0, 8},
    };
    for (const pace_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.rest, bar_rest_before_step(c.elapsed, c.wait, c.done), 1e-9);
        // Asks at the moment the rest ends. In floating point that sum can land a hair below the
        // step's time, and the count must still include the step; otherwise the loop would wake up
        // with nothing to do.
        EXPECT_EQ(c.due, bar_steps_due(c.elapsed + c.rest, c.wait, c.done));
    }
}

} // namespace
