// The player's rhythm timing: a tap-along to eight beats that measures how long after a beat is
// started the player's press on it lands, kept in the settings for rhythm games to allow for.
#pragma once

#include <vector>

// The tap-along's shape: a count-in, then the beats to press on, evenly spaced.
constexpr int rhythm_count_in = 4;
constexpr int rhythm_beats = 8;
constexpr double rhythm_interval = 0.8;
// A press belongs to the beat from this long before it to this long after it; the windows of
// neighbouring beats meet, and a late press (the usual case) has the larger share.
constexpr double rhythm_press_before = 0.3;
constexpr double rhythm_press_after = 0.5;
// What a usable tap-along needs: presses on this many beats, no more than this many presses
// besides, and this many of them within rhythm_steady_ms of the middle one.
constexpr int rhythm_beats_needed = 6;
constexpr int rhythm_extra_presses_allowed = 2;
constexpr int rhythm_steady_ms = 80;

enum class rhythm_verdict { measured, no_presses, too_few, too_many, uneven, too_far };

struct rhythm_taps {
    rhythm_verdict verdict = rhythm_verdict::no_presses;
    // The presses' mean distance after their beats in milliseconds (negative: before), for
    // measured and too_far.
    int offset_ms = 0;
    // How many beats had a press.
    int beats_pressed = 0;
};

// Judges presses against the beats, both in seconds on one clock. Presses outside every beat's
// window (during the count-in, say) are not counted; a beat's first press is its press, any
// further one an extra. The offset is the mean of the steady presses.
rhythm_taps judge_rhythm_taps(const std::vector<double>& beats, const std::vector<double>& presses);

// The tap-along, spoken throughout: the instructions until Enter (F1 or H repeats them), the
// count-in and beats with the music silenced, then the measured timing kept and said, or the
// reason it was refused. Escape at any point leaves the settings as they were.
void rhythm_timing();
