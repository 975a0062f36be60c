// The sound's units and the fade's step count, against the values the sound system promises.
#include <cmath>

#include <gtest/gtest.h>

#include "corelib/allegro_stuff/sound_units.h"
#include "corelib/soundplayer/soundplayer.h"

namespace {

using namespace sound_units;

struct db_case {
    const char* name;
    double dB;
    double linear;
    // Absolute, not relative. It is tiny where the expected value is exact, and 0.0005 where it is
    // rounded: -6 dB is 10^(-6/20) = 0.50119, written as 0.501.
    double tolerance;
};

TEST(SoundUnits, DecibelsToLinear) {
    const db_case cases[] = {
        {"0 dB is the file's own level", 0, 1.0, 1e-15},
        {"-6 dB is about half", -6, 0.501, 0.0005},
        {"-20 dB is a tenth", -20, 0.1, 1e-15},
        {"-100 dB is the quietest", -100, 0.00001, 1e-18},
    };
    for (const db_case& c : cases)
        EXPECT_NEAR(dB2lin(c.dB), c.linear, c.tolerance) << c.name;
}

struct pan_case {
    const char* name;
    double pan;
    // The curve is 1 - 10^(-|pan|/20) with the sign of pan: 20 gives 1 - 0.1 = 0.9, and 100 gives
    // 1 - 0.00001 = 0.99999. Pan is clamped first, so 250 gives the same as 100.
    double mapped;
};

TEST(SoundUnits, PanCurveReadsPanAsDecibels) {
    // Single precision: a few ulps of float.
    const pan_case cases[] = {
        {"centre", 0, 0.0},
        {"6 right", 6, 0.499},
        {"20 right", 20, 0.9},
        {"40 right", 40, 0.99},
        {"full right is not quite 1", 100, 0.99999},
        {"20 left mirrors 20 right", -20, -0.9},
        {"full left", -100, -0.99999},
        {"beyond full right is clamped", 250, 0.99999},
        {"beyond full left is clamped", -250, -0.99999},
    };
    for (const pan_case& c : cases) {
        // The row for 6 states its value to three digits only: the exact result is 0.49881, so it
        // needs the wider tolerance.
        const double tolerance = c.pan == 6 ? 0.0005 : 1e-6;
        EXPECT_NEAR(pan_curve(c.pan), c.mapped, tolerance) << c.name;
    }
    EXPECT_LT(pan_curve(100), 1.0) << "full right stays below the library's 1";
    EXPECT_EQ(pan_curve(0), 0.0) << "centre is exactly 0, never -0 noise";
}

TEST(SoundUnits, StereoFilesGetTheSquareRootOfTwo) {
    EXPECT_NEAR(linear_gain(-20, 1), 0.1, 1e-15);
    EXPECT_NEAR(linear_gain(-20, 2), 0.1 * 1.4142135623730951, 1e-15);
    // The ratio is the same at 0 dB as at -20 dB, because the stereo factor multiplies the linear
    // gain after the conversion from decibels.
    EXPECT_NEAR(linear_gain(0, 2) / linear_gain(0, 1), 1.4142135623730951, 1e-15);
}

struct clamp_case {
    const char* name;
    // A plain function pointer lets the three clamps share one table.
    double (*clamp)(double);
    double given;
    double stored;
};

TEST(SoundUnits, SettersKeepTheirRanges) {
    const clamp_case cases[] = {
        {"gain 5 is stored as 0", clamp_gain, 5, 0},
        {"gain -150 is stored as -100", clamp_gain, -150, -100},
        {"gain -10 is kept", clamp_gain, -10, -10},
        {"pitch 0 is raised to 1", clamp_pitch, 0, 1},
        {"pitch -50 is raised to 1", clamp_pitch, -50, 1},
        {"pitch 1000 has no upper limit", clamp_pitch, 1000, 1000},
        {"pan 250 is stored as 100", clamp_pan, 250, 100},
        {"pan -250 is stored as -100", clamp_pan, -250, -100},
        {"pan 37.5 is kept", clamp_pan, 37.5, 37.5},
    };
    for (const clamp_case& c : cases)
        EXPECT_EQ(c.clamp(c.given), c.stored) << c.name;
}

TEST(SoundUnits, SpeedIsPitchOverAHundredCappedForTheMixer) {
    EXPECT_DOUBLE_EQ(speed_factor(100), 1.0);
    EXPECT_DOUBLE_EQ(speed_factor(200), 2.0);
    EXPECT_DOUBLE_EQ(speed_factor(50), 0.5);
    EXPECT_DOUBLE_EQ(speed_factor(1), min_speed) << "the slowest the mixer plays";
    // 1.5625 / 100 is exactly 1/64 and must come through unclamped, so min_speed can be no higher
    // than that.
    EXPECT_DOUBLE_EQ(speed_factor(1.5625), 1.0 / 64);
    EXPECT_DOUBLE_EQ(speed_factor(1e12), max_speed);
    EXPECT_DOUBLE_EQ(speed_factor(INFINITY), max_speed);
}

struct fade_case {
    const char* name;
    float time;
    // The count is time / 0.005 rounded up: 2.5 s gives 500. As a float 0.3 is about 0.30000001, a
    // little over 60 steps, hence 61. Zero, negative and NaN times give no steps.
    long steps;
};

TEST(FadeSteps, OneStepPerFiveMillisecondsRoundedUp) {
    const fade_case cases[] = {
        {"the script fade, 2.5 s", 2.5f, 500},
        {"1 s", 1.0f, 200},
        {"0.3 s: the float is a hair above 0.3", 0.3f, 61},
        {"no time", 0.0f, 0},
        {"negative time", -1.0f, 0},
        {"NaN", NAN, 0},
    };
    for (const fade_case& c : cases)
        EXPECT_EQ(fade_step_count(c.time), c.steps) << c.name;
}

} // namespace
