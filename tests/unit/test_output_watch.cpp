// Telling a running 2D output from a stalled or a lost one by the frames its mixer made.
#include <gtest/gtest.h>

#include "corelib/allegro_stuff/output_watch.h"

namespace {

// Runs judge_output and plainly_lost over tables of frame counts and look lengths, at 44100 frames
// a second. The first sorts a look into running, stalled or lost, and a look too short to tell
// counts as running. The second answers only yes or no, and can say yes even when no time has
// passed. A row that fails is reported by its name and the rows after it still run.
struct watch_case {
    const char* name;
    double frames;
    double seconds;
    output_state state;
};

TEST(OutputWatch, JudgesTheMixersPace) {
    const double rate = 44100;
    // 4096 frames in 0.25 s is 16384 a second, about 0.37 of real time, and still runs; the same
    // 4096 in 1 s is about 0.09 and stalled.
    const watch_case cases[] = {
        {"real time", 44100, 1, output_state::running},
        {"a quarter second at real time", 11025, 0.25, output_state::running},
        {"one 4096-frame block in a quarter second", 4096, 0.25, output_state::running},
        {"the start's burst of buffering", 44100 + 16384, 1, output_state::running},
        {"nothing made: the server takes nothing", 0, 0.5, output_state::stalled},
        {"stopped early in the look", 4096, 1, output_state::stalled},
        {"four times real time still runs", 4 * 44100, 1, output_state::running},
        {"a spinning output thread", 200 * 44100, 0.5, output_state::lost},
        {"too short a look to tell", 0, 0.05, output_state::running},
        {"no time at all", 1e9, 0, output_state::running},
    };
    for (const watch_case& c : cases)
        EXPECT_EQ(judge_output(c.frames, c.seconds, rate), c.state) << c.name;
}

struct lost_case {
    const char* name;
    double frames;
    double seconds;
    bool lost;
};

// A play cannot wait for a stretch long enough to judge: only what no healthy output makes counts.
TEST(OutputWatch, TellsAPlainlyLostOutputAtOnce) {
    const double rate = 44100;
    // In the first row 0.3 s of real time is 13230 frames, so 413230 is about 31 times real time.
    const lost_case cases[] = {
        {"a spinning thread for 5 ms after a look 0.3 s ago", 0.3 * 44100 + 400000, 0.3, true},
        {"a billion frames in no time", 1e9, 0, true},
        {"nothing in no time", 0, 0, false},
        {"real time with the start's burst, 50 ms", 2205 + 16384, 0.05, false},
        {"a stopped server's two seconds of buffer taken back at once", 2 * 44100, 0.01, false},
        {"four times real time for a second and three seconds' burst", 7 * 44100, 1, false},
    };
    for (const lost_case& c : cases)
        EXPECT_EQ(plainly_lost(c.frames, c.seconds, rate), c.lost) << c.name;
}

} // namespace
