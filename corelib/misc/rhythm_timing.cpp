// The player's rhythm timing: the tap-along, how its presses are judged, and what is said of them.
#include "corelib/misc/rhythm_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <allegro5/allegro.h>

#include "corelib/allegro_stuff/keyboard.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/player/player_settings.h"
#include "corelib/screen-reader/screen_reader.h"

// Plays a count-in and eight beats, collects the times of the player's presses, and turns the two
// lists into one offset in the settings. rhythm_timing drives it: it waits for Enter, runs a
// polling loop that both starts the knocks and reads the keys, then hands the lists to
// judge_rhythm_taps and speaks the result through verdict_text. The judging has no state and
// touches no sound or keyboard, so it depends on its two arguments alone. Beat and press times
// must come from the same clock, and settings change only on a measured verdict.
rhythm_taps judge_rhythm_taps(const std::vector<double>& beats,
                              const std::vector<double>& presses) {
    std::vector<bool> pressed(beats.size(), false);
    std::vector<double> offsets;
    int extra = 0;
    for (const double p : presses) {
        for (std::size_t i = 0; i < beats.size(); ++i) {
            // The window is half open, so a press where two windows meet goes to the later beat.
            // With beats at 10.0 and 10.8, a press at 10.45 is 450 ms after the first, while one
            // at 10.6 is 200 ms before the second.
            if (p < beats[i] - rhythm_press_before || p >= beats[i] + rhythm_press_after) continue;
            if (pressed[i]) {
                // An extra is counted but its time is dropped, so a double tap cannot shift the
                // offset.
                ++extra;
            } else {
                pressed[i] = true;
                offsets.push_back((p - beats[i]) * 1000);
            }
            break;
        }
    }
    rhythm_taps r;
    r.beats_pressed = static_cast<int>(offsets.size());
    // The verdict is still the default no_presses here. An extra needs an earlier press on the
    // same beat, so there are none of those either.
    if (offsets.empty()) return r;
    if (r.beats_pressed < rhythm_beats_needed) {
        r.verdict = rhythm_verdict::too_few;
        return r;
    }
    if (extra > rhythm_extra_presses_allowed) {
        r.verdict = rhythm_verdict::too_many;
        return r;
    }
    // The middle press stands for the player's habit; a stray few far from it do not count.
    std::vector<double> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    // At least six offsets are left here, so both indexes exist. For 40, 50, 60, 70, 80, 90 and
    // 300 the middle is 70; 300 lies 230 away and is left out, and the other six average 65.
    const double middle = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double sum = 0;
    int steady = 0;
    for (const double o : sorted) {
        if (std::fabs(o - middle) > rhythm_steady_ms) continue;
        sum += o;
        ++steady;
    }
    // Enough beats were pressed, but too few agree: 40, 50, 60, 70, 80 and 300 have their middle
    // at 65, which leaves five steady ones where six are needed.
    if (steady < rhythm_beats_needed) {
        r.verdict = rhythm_verdict::uneven;
        return r;
    }
    // The offset is stored before the limit is tested, because the too_far message speaks it as
    // well. An offset exactly at the limit still counts as measured.
    r.offset_ms = static_cast<int>(std::lround(sum / steady));
    r.verdict = std::abs(r.offset_ms) > rhythm_offset_limit ? rhythm_verdict::too_far
                                                            : rhythm_verdict::measured;
    return r;
}

namespace {

const char* const beat_file = "sounds/rhythm_beat.opus";
// From Enter to the first knock: the instructions have fallen silent and the music with them.
constexpr double lead = 1.0;
// The count-in is the beat played lower, so the player knows when pressing begins.
constexpr double count_in_pitch = 75;

const char* const instructions =
    "Rhythm timing. Tap along with eight beats, so that rhythm games judge your presses by the "
    "beat as you hear it. Four low knocks count you in; then press space on each of the eight "
    "beats that follow, just as you hear it. The music is silent meanwhile. Escape leaves "
    "without changing anything. Press enter to start.";
const char* const unchanged = "Rhythm timing unchanged.";
// Starts with a space because verdict_text appends it to a finished sentence.
const char* const again = " Rhythm timing unchanged. Press enter to try again.";

std::string milliseconds(int ms) {
    return std::to_string(ms) + (ms == 1 ? " millisecond" : " milliseconds");
}

std::string verdict_text(const rhythm_taps& r) {
    switch (r.verdict) {
    case rhythm_verdict::measured:
        if (r.offset_ms == 0) return "Your presses land right on the beat.";
        // The sign is spoken as a word, so the number is given without it: -30 becomes "30
        // milliseconds before".
        return "Your presses land " + milliseconds(std::abs(r.offset_ms)) +
               (r.offset_ms > 0 ? " after" : " before") +
               " the beat; rhythm games now allow for it.";
    case rhythm_verdict::no_presses:
        return std::string("No presses were heard on the beats.") + again;
    case rhythm_verdict::too_few:
        return "Only " + std::to_string(r.beats_pressed) + " of the " +
               std::to_string(rhythm_beats) + " beats had a press; at least " +
               std::to_string(rhythm_beats_needed) + " are needed." + again;
    case rhythm_verdict::too_many:
        return std::string("There were more presses than beats: press once on each beat.") + again;
    case rhythm_verdict::uneven:
        return std::string("Your presses were too uneven to measure: press on each beat as "
                           "steadily as you can.") +
               again;
    case rhythm_verdict::too_far:
        return "Your presses land " + milliseconds(std::abs(r.offset_ms)) +
               (r.offset_ms > 0 ? " after" : " before") + " the beat, more than " +
               std::to_string(rhythm_offset_limit) + ": too far to be the sound's delay." + again;
    }
    // Each verdict returns above; this line serves a value outside the enum and keeps the function
    // from ending without a result.
    return unchanged;
}

bool is_enter(int key) {
    return key == ALLEGRO_KEY_ENTER || key == ALLEGRO_KEY_PAD_ENTER;
}

// The music is silenced while the beats play, and comes back at the player's level however the
// tap-along ends.
struct music_silenced {
    // Only the music goes to 0; the knocks need the game sounds at the player's own level.
    music_silenced() { set_output_levels(0, settings_now().sounds); }
    // The levels are read again here, not remembered from the start, so the settings in force at
    // the end decide.
    ~music_silenced() { set_output_levels(settings_now().music, settings_now().sounds); }
    // A copy's destructor would bring the music back while the beats still play.
    music_silenced(const music_silenced&) = delete;
    music_silenced& operator=(const music_silenced&) = delete;
};

// Until Enter (true) or Escape (false), F1 or H repeating the instructions.
bool wait_for_start(keyboard& kb, screen_reader& reader) {
    reader.speak_any_interrupt(instructions);
    for (;;) {
        ALLEGRO_EVENT event;
        while (kb.poll(event)) {
            if (event.type != ALLEGRO_EVENT_KEY_DOWN) continue;
            const int key = event.keyboard.keycode;
            if (key == ALLEGRO_KEY_ESCAPE) return false;
            if (is_enter(key)) return true;
            if (key == ALLEGRO_KEY_F1 || key == ALLEGRO_KEY_H)
                reader.speak_any_interrupt(instructions);
        }
        sound::tend_output();
        // Gives the processor up between looks at the queue; 10 ms is short enough for a menu key,
        // while the tap-along below rests for 1 ms.
        al_rest(0.01);
    }
}

} // namespace

void rhythm_timing() {
    screen_reader reader;
    keyboard kb;
    // Without a keyboard no Enter could ever come.
    if (!al_is_keyboard_installed()) return;
    // Two sounds from one file, so that the count-in can have its own pitch without changing the
    // beats.
    sound knock;
    sound beat;
    if (!knock.load(beat_file, "") || !beat.load(beat_file, "")) {
        reader.speak_any_interrupt(
            "The beat cannot be played, so rhythm timing cannot be measured now. Rhythm timing "
            "unchanged.");
        return;
    }
    knock.set_pitch(count_in_pitch);
    if (!wait_for_start(kb, reader)) {
        reader.speak_any_interrupt(unchanged);
        return;
    }
    // Nothing is said over the beats.
    reader.speak_any_interrupt("");
    std::vector<double> beats;
    std::vector<double> presses;
    {
        // Lives for this block only: the music is back before the verdict is spoken, and the
        // return on Escape restores it too.
        music_silenced quiet;
        const int knocks = rhythm_count_in + rhythm_beats;
        const double start = al_get_time() + lead;
        // Waits out the last beat's whole window: twelve knocks put the last one 8.8 seconds after
        // start, so the end is at 9.3.
        const double end = start + (knocks - 1) * rhythm_interval + rhythm_press_after;
        int next = 0;
        for (;;) {
            const double now = al_get_time();
            // Due times are reckoned from start, not from the previous knock, so one late pass
            // does not delay the rest. The first beat to press on is number 4, due at start + 3.2.
            if (next < knocks && now >= start + next * rhythm_interval) {
                sound& s = next < rhythm_count_in ? knock : beat;
                s.stop();
                // A beat is measured from the moment it was started, as the games time theirs.
                const double at = al_get_time();
                s.play();
                // Count-in knocks are not recorded, so presses on them match no beat, unless one
                // falls within 0.3 seconds before the first.
                if (next >= rhythm_count_in) beats.push_back(at);
                ++next;
            }
            ALLEGRO_EVENT event;
            while (kb.poll(event)) {
                if (event.type != ALLEGRO_EVENT_KEY_DOWN) continue;
                // Leaves before anything is judged or stored, so the settings stay as they were.
                if (event.keyboard.keycode == ALLEGRO_KEY_ESCAPE) {
                    reader.speak_any_interrupt(unchanged);
                    return;
                }
                // The key's own time, not when the loop came round to it.
                if (event.keyboard.keycode == ALLEGRO_KEY_SPACE)
                    presses.push_back(event.any.timestamp);
            }
            // Tests the time taken before the queue was read, so presses already waiting when the
            // end came are still collected.
            if (now >= end) break;
            al_rest(0.001);
        }
    }
    const rhythm_taps r = judge_rhythm_taps(beats, presses);
    if (r.verdict == rhythm_verdict::measured) {
        // Changes one field of a copy of the current settings, so the others are handed back as
        // they are.
        player_settings s = settings_now();
        s.rhythm_offset = r.offset_ms;
        change_settings(s);
    }
    reader.speak_any_interrupt(verdict_text(r));
}
