// The rhythm timing's judgement of a tap-along: which presses count, the measured offset, and
// each reason a tap-along is refused.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corelib/misc/rhythm_timing.h"

namespace {

// The eight beats of a tap-along started at 10 s.
std::vector<double> beats() {
    std::vector<double> b;
    // The tables below write eight offsets for a full set of beats, so they depend on rhythm_beats
    // being 8.
    for (int i = 0; i < rhythm_beats; ++i)
        b.push_back(10 + i * rhythm_interval);
    return b;
}

// One press on each beat, this many milliseconds after it ("-": none on that beat).
std::vector<double> on_beats(const std::vector<std::string>& offsets_ms) {
    std::vector<double> p;
    const std::vector<double> b = beats();
    // A shorter list leaves the later beats without a press. A longer one than the beats would
    // read past the end of b, which is not checked.
    for (std::size_t i = 0; i < offsets_ms.size(); ++i)
        if (offsets_ms[i] != "-") p.push_back(b[i] + std::stod(offsets_ms[i]) / 1000);
    return p;
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b) {
    // Appended, not sorted: extra presses put after a full set are out of time order, and the
    // judgement has to cope with that.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// beats_pressed counts beats that got a press, not presses, so two double presses still give 8.
// offset_ms matters only for the verdicts measured and too_far.
struct taps_case {
    const char* name;
    std::vector<double> presses;
    rhythm_verdict verdict;
    int offset_ms;
    int beats_pressed;
};

TEST(RhythmTaps, MeasuredOrRefusedWithItsReason) {
    // The same offset on all eight beats.
    const auto all = [](const char* ms) { return on_beats(std::vector<std::string>(8, ms)); };
    // Beats are 800 ms apart, so a press 520 ms late is 280 ms early for the next beat; the first
    // beat then has none and the press after the last beat is not counted, leaving 7. The rounding
    // row is 82 / 8 = 10.25, stored as 10. Several rows sit in pairs on either side of a limit:
    // six beats pressed pass and five are too few, two extra presses pass and three are too many,
    // 400 ms passes and 450 does not.
    const taps_case cases[] = {
        {"every press 50 ms late", all("50"), rhythm_verdict::measured, 50, 8},
        {"every press 20 ms early", all("-20"), rhythm_verdict::measured, -20, 8},
        {"right on the beat", all("0"), rhythm_verdict::measured, 0, 8},
        {"a press is a mean of the steady ones",
         on_beats({"40", "50", "60", "40", "50", "60", "45", "55"}), rhythm_verdict::measured, 50,
         8},
        {"the mean is rounded to a millisecond",
         on_beats({"10", "10", "10", "10", "10", "10", "10", "12"}), rhythm_verdict::measured, 10,
         8},
        {"two beats without a press are allowed",
         on_beats({"-", "70", "70", "-", "70", "70", "70", "70"}), rhythm_verdict::measured, 70, 6},
        {"two wild presses do not move it",
         on_beats({"60", "300", "60", "60", "-250", "60", "60", "60"}), rhythm_verdict::measured,
         60, 8},
        {"two double presses are allowed", joined(all("50"), on_beats({"-", "150", "-", "150"})),
         rhythm_verdict::measured, 50, 8},
        {"presses in the count-in are not counted", joined({7.6, 8.4, 9.2, 9.65}, all("30")),
         rhythm_verdict::measured, 30, 8},
        {"at the limit", all("400"), rhythm_verdict::measured, 400, 8},
        {"a press over half a second late is early for the next beat", all("520"),
         rhythm_verdict::measured, -280, 7},
        {"no presses", {}, rhythm_verdict::no_presses, 0, 0},
        {"presses only in the count-in", {7.6, 8.4, 9.2}, rhythm_verdict::no_presses, 0, 0},
        {"presses long after the last beat", {17.0, 18.0}, rhythm_verdict::no_presses, 0, 0},
        {"five beats pressed", on_beats({"50", "50", "50", "50", "50", "-", "-", "-"}),
         rhythm_verdict::too_few, 0, 5},
        {"three extra presses", joined(all("50"), on_beats({"150", "150", "150"})),
         rhythm_verdict::too_many, 0, 8},
        {"presses all over the place",
         on_beats({"0", "200", "-150", "350", "-250", "100", "300", "-100"}),
         rhythm_verdict::uneven, 0, 8},
        {"three of the six pressed beats far off",
         on_beats({"50", "50", "50", "250", "-200", "-", "-", "300"}), rhythm_verdict::uneven, 0,
         6},
        {"beyond the limit", all("450"), rhythm_verdict::too_far, 450, 8},
    };
    for (const taps_case& c : cases) {
        const rhythm_taps r = judge_rhythm_taps(beats(), c.presses);
        // Cast so that a mismatch prints as two numbers.
        EXPECT_EQ(static_cast<int>(c.verdict), static_cast<int>(r.verdict)) << c.name;
        EXPECT_EQ(c.beats_pressed, r.beats_pressed) << c.name;
        // A refusal for distance still reports how far off the taps were, 450 in its row; for the
        // other refusals the offset is not checked.
        if (c.verdict == rhythm_verdict::measured || c.verdict == rhythm_verdict::too_far) {
            EXPECT_EQ(c.offset_ms, r.offset_ms) << c.name;
        }
    }
}

} // namespace
