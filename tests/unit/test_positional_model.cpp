// The positional model of pooled sounds: pan, gain and pitch from listener and source, and the
// distance a looping sound is cut off at.
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "corelib/allegro_stuff/positional_model.h"
#include "corelib/allegro_stuff/sound_pool_item.h"
#include "corelib/allegro_stuff/sound_units.h"

namespace {

using namespace positional_model;

// The pool's default tuning.
constexpr double pan_step = 1, volume_step = 1, behind_pitch_decrease = 0.5,
                 behind_volume_decrease = 5, above_pitch = 5;

// One source and the values it must give. sz is used only when three_d is set. bearing is the
// direction from the listener before its facing is taken off, clockwise from +y: a source at (5,
// 0) has bearing 90 whichever way the listener faces.
struct worked_case {
    const char* name;
    bool three_d;
    double sx, sy, sz, facing;
    double bearing, pan, gain, pitch;
};

placement place(const worked_case& c) {
    if (c.three_d)
        return position_3d(0, 0, 0, c.facing, c.sx, c.sy, c.sz, pan_step, volume_step, above_pitch,
                           behind_pitch_decrease, behind_volume_decrease, 0, 0, 100);
    return position_2d(0, 0, c.facing, c.sx, c.sy, pan_step, volume_step, behind_pitch_decrease,
                       behind_volume_decrease, 0, 0, 100);
}

// Listener at the origin facing 0 unless said otherwise; start values pan 0, gain 0, pitch 100.
TEST(PositionalModel, WorkedValues) {
    // Take (3, -4): the distance is 5, so the gain is -5, and being behind takes 5 more, giving
    // -10, and 0.5 off the pitch. The pan is the sideways part, 3. Facing 90, the source at (0, 5)
    // is fully to the left, so its pan is -5, yet unlike the left source at facing 0 it is not
    // counted as behind.
    const worked_case cases[] = {
        {"(3, 0) to the right", false, 3, 0, 0, 0, 90, 3, -3, 100},
        {"(-3, 0) to the left, behind by a hair", false, -3, 0, 0, 0, 270, -3, -8, 99.5},
        {"(0, 4) ahead", false, 0, 4, 0, 0, 0, 0, -4, 100},
        {"(0, -4) behind", false, 0, -4, 0, 0, 180, 0, -9, 99.5},
        {"(3, 4) ahead right", false, 3, 4, 0, 0, 36.87, 3, -5, 100},
        {"(3, -4) behind right", false, 3, -4, 0, 0, 143.13, 3, -10, 99.5},
        {"3D (0, 0, 5) above", true, 0, 0, 5, 0, 0, 0, -5, 105},
        {"3D (0, 0, -5) below", true, 0, 0, -5, 0, 0, 0, -5, 95},
        {"3D (3, 0, 3) right and up", true, 3, 0, 3, 0, 90, 4.2426, -4.2426, 104.714},
        {"(5, 0), listener facing 90", false, 5, 0, 0, 90, 90, 0, -5, 100},
        {"(0, 5), listener facing 90", false, 0, 5, 0, 90, 0, -5, -5, 100},
    };
    for (const worked_case& c : cases) {
        SCOPED_TRACE(c.name);
        // bearing takes listener minus source, so the source (3, 0) is passed as (-3, 0) and gives
        // 90.
        EXPECT_NEAR(bearing(0 - c.sx, 0 - c.sy), c.bearing, 0.005);
        const placement p = place(c);
        // The tolerances are half of the last decimal written in the table: four places for pan
        // and gain, three for pitch.
        EXPECT_NEAR(p.pan, c.pan, 5e-5);
        EXPECT_NEAR(p.gain, c.gain, 5e-5);
        EXPECT_NEAR(p.pitch, c.pitch, 5e-4);
    }
}

// The behind test is strict in double precision: a source exactly left (bearing 270) counts as
// behind and one exactly right (bearing 90) as ahead, so in one dimension the left is quieter.
TEST(PositionalModel, BehindTestIsStrictInDoublePrecision) {
    // A one-dimensional slot: the 2D rule on y = 0 with no behind pitch drop.
    const placement left =
        position_2d(0, 0, 0, -3, 0, pan_step, volume_step, 0, behind_volume_decrease, 0, 0, 100);
    const placement right =
        position_2d(0, 0, 0, 3, 0, pan_step, volume_step, 0, behind_volume_decrease, 0, 0, 100);
    // Three for the distance and five for being behind. The mirrored source on the right loses
    // only the three.
    EXPECT_DOUBLE_EQ(left.gain, -8);
    EXPECT_DOUBLE_EQ(left.pitch, 100);
    EXPECT_DOUBLE_EQ(right.gain, -3);
    EXPECT_DOUBLE_EQ(right.pitch, 100);
}

// Distance 0 gives bearing 0, so a listener facing away from +y still hears it "behind".
TEST(PositionalModel, SourceAtTheListenerHasBearingZero) {
    // Listener and source share (4, 7), so distance adds nothing and the start values 2.5, -1.5
    // and 80 come through. Only facing 180 changes them: -1.5 - 5 = -6.5 and 80 - 0.5 = 79.5.
    struct {
        const char* name;
        double facing, gain, pitch;
    } cases[] = {
        {"facing 0: ahead", 0, -1.5, 80},
        {"facing 90: abeam, not behind", 90, -1.5, 80},
        {"facing 180: behind", 180, -6.5, 79.5},
    };
    for (const auto& c : cases) {
        const placement p =
            position_2d(4, 7, c.facing, 4, 7, pan_step, volume_step, behind_pitch_decrease,
                        behind_volume_decrease, 2.5, -1.5, 80);
        EXPECT_NEAR(p.pan, 2.5, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(p.gain, c.gain) << c.name;
        EXPECT_DOUBLE_EQ(p.pitch, c.pitch) << c.name;
    }
    const placement above_behind =
        position_3d(0, 0, 0, 180, 0, 0, 5, pan_step, volume_step, above_pitch,
                    behind_pitch_decrease, behind_volume_decrease, 0, 0, 100);
    // Five for the height and five for being behind. The pitch gains 5 for being above and loses
    // 0.5 for being behind.
    EXPECT_DOUBLE_EQ(above_behind.gain, -10);
    EXPECT_DOUBLE_EQ(above_behind.pitch, 104.5);
}

TEST(PositionalModel, FarSourcesAreClampedBySoundsRanges) {
    struct {
        const char* name;
        double sx, start_pitch, pan, gain, pitch;
    } cases[] = {
        // 150 to the right: pan 150, gain -150 before the sound clamps them.
        {"far right", 150, 100, 100, -100, 100},
        {"far left, behind, low start pitch", -150, 1.2, -100, -100, 1},
    };
    for (const auto& c : cases) {
        // The model itself does not clamp, so its results go through the sound's own limits below.
        // On the left the gain is -150 - 5 = -155 and becomes -100, and the pitch is 1.2 - 0.5 =
        // 0.7 and becomes 1.
        const placement p =
            position_2d(0, 0, 0, c.sx, 0, pan_step, volume_step, behind_pitch_decrease,
                        behind_volume_decrease, 0, 0, c.start_pitch);
        EXPECT_DOUBLE_EQ(sound_units::clamp_pan(p.pan), c.pan) << c.name;
        EXPECT_DOUBLE_EQ(sound_units::clamp_gain(p.gain), c.gain) << c.name;
        EXPECT_DOUBLE_EQ(sound_units::clamp_pitch(p.pitch), c.pitch) << c.name;
    }
}

TEST(PositionalModel, TruncationTowardZero) {
    // Both signs drop the fraction, where rounding down would turn -2.9 into -3. A plain cast of
    // 1e12 or NAN to int is undefined, so those rows pin the ends of int and 0.
    struct {
        double given;
        int stored;
    } cases[] = {{2.9, 2},  {-2.9, -2}, {2.7, 2},        {-2.7, -2},       {0.5, 0},
                 {-0.5, 0}, {7, 7},     {1e12, INT_MAX}, {-1e12, INT_MIN}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(truncate(c.given), c.stored) << c.given;
}

// The cut-off distance of a slot, from the slot's own fields; no sound is involved.
class SlotDistance : public ::testing::Test {
  protected:
    // Each test gets a new fixture, so fields it does not set keep the slot's defaults.
    sound_pool_item item;
};

TEST_F(SlotDistance, IsTakenAlongTheAxes) {
    item.x = 3;
    item.y = 4;
    EXPECT_EQ(item.get_total_distance(0, 0, 0), 7) << "attenuated as 5 away, cut off as 7";
}

TEST_F(SlotDistance, CountsZOnlyForThreeDimensionalSlots) {
    item.x = 1;
    item.z = 10;
    EXPECT_EQ(item.get_total_distance(0, 0, 0), 1);
    // The height of 10 was there before but left out; with the flag set the distance is 1 + 10.
    item.is_3d = true;
    EXPECT_EQ(item.get_total_distance(0, 0, 0), 11);
}

TEST_F(SlotDistance, IsZeroInsideTheBoxAndMeasuredFromItsEdge) {
    // The box runs from 8 to 13 in x and from 9 to 14 in y. From (16, 20) that leaves 16 - 13 = 3
    // and 20 - 14 = 6, added to 9; from (10, 0) only 9 in y.
    item.x = 10;
    item.y = 10;
    item.left_range = 2;
    item.right_range = 3;
    item.backward_range = 1;
    item.forward_range = 4;
    struct {
        const char* name;
        int lx, ly, distance;
    } cases[] = {
        {"at the position", 10, 10, 0}, {"inside, near a corner", 13, 14, 0},
        {"left of the box", 5, 10, 3},  {"right of and above the box", 16, 20, 3 + 6},
        {"below the box", 10, 0, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(item.get_total_distance(c.lx, c.ly, 0), c.distance) << c.name;
}

TEST_F(SlotDistance, StationarySlotsAreAlwaysHere) {
    item.x = 50;
    // Without this flag the slot would be 50 away.
    item.stationary = true;
    EXPECT_EQ(item.get_total_distance(0, 0, 0), 0);
}

TEST_F(SlotDistance, AtAndOneBeyondACutOff) {
    // The method only measures. These are the two distances that a limit of 10 has to tell apart.
    item.x = 10;
    EXPECT_EQ(item.get_total_distance(0, 0, 0), 10) << "exactly at a max_distance of 10: kept";
    item.x = 11;
    EXPECT_EQ(item.get_total_distance(0, 0, 0), 11) << "one beyond: swapped out";
}

TEST(AxisDistance, SaturatesInsteadOfOverflowing) {
    // Each axis alone is 4294967295 apart, about twice what an int holds, before the two are even
    // added.
    EXPECT_EQ(axis_distance(INT_MAX, INT_MAX, 0, INT_MIN, INT_MIN, 0, false), INT_MAX);
    EXPECT_EQ(nearest_on_axis(0, INT_MAX, 0, 10), INT_MAX);
}

} // namespace
