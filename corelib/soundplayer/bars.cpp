// Timing bars: a looping sound sweeps in pitch or across the stereo field until the value is
// reached or the player presses Space.
#include "corelib/soundplayer/bars.h"

#include <allegro5/allegro.h>

#include <chrono>

#include "corelib/allegro_stuff/keyboard.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/misc/error_log.h"
#include "corelib/soundplayer/bar_math.h"

namespace {

constexpr int key_alt = ALLEGRO_KEY_ALT;
constexpr int key_altgr = ALLEGRO_KEY_ALTGR;

// Seconds since `start` by the monotonic clock, the one the scripts' timers follow.
double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct bar_messages {
    const char* load;
    const char* play;
};

double value_of(bar_kind kind, const sound& s) {
    return kind == bar_kind::power ? s.get_pitch() : s.get_pan();
}

void set_value(bar_kind kind, sound& s, double value) {
    if (kind == bar_kind::power)
        s.set_pitch(value);
    else
        s.set_pan(value);
}

int run_bar(bar_kind kind, const bar_messages& messages, const std::string& soundstring, int target,
            int min, int max, float wait) {
    sound s;
    if (!s.load(soundstring, "default")) {
        log(messages.load);
        return bar_cancelled;
    }
    set_value(kind, s, bar_start(kind, min));
    s.set_loop(true);
    if (!s.play()) {
        log(messages.play);
        return bar_cancelled;
    }

    // Both sweeps keep to the clock: a step late for its time is followed by shorter rests (the
    // automatic sweep, which shows every value) or taken together with the ones due since.
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    if (bar_is_automatic(kind, target, min, max)) {
        for (long x = min; x <= target; ++x, ++done) {
            al_rest(bar_rest_before_step(seconds_since(start), wait, done));
            set_value(kind, s, bar_auto_step(kind, value_of(kind, s), static_cast<int>(x)));
        }
        s.stop();
        return static_cast<int>(value_of(kind, s));
    }

    keyboard kb;
    bar_sweep sweep{value_of(kind, s), 1};
    for (;;) {
        if (kb.key_pressed(ALLEGRO_KEY_SPACE)) break;
        if (kb.key_pressed(ALLEGRO_KEY_ESCAPE) ||
            ((kb.key_down(key_alt) || kb.key_down(key_altgr)) && kb.key_pressed(ALLEGRO_KEY_F4)))
            return bar_cancelled;
        if (kb.key_pressed(ALLEGRO_KEY_BACKSPACE)) return bar_backspace;
        if (kb.key_pressed(ALLEGRO_KEY_F1)) return bar_help;
        al_rest(bar_rest_before_step(seconds_since(start), wait, done));
        const long due = bar_steps_due(seconds_since(start), wait, done);
        for (; done < due; ++done)
            sweep = bar_sweep_step(kind, sweep, min, max);
        set_value(kind, s, sweep.value);
    }
    s.stop();
    return static_cast<int>(value_of(kind, s));
}

} // namespace

int power_bar(std::string soundstring, int p, int min, int max, float wait) {
    return run_bar(bar_kind::power,
                   {"Could not load power bar sound.\n", "Could not play power bar sound.\n"},
                   soundstring, p, min, max, wait);
}

int direction_bar(std::string soundstring, int d, int min, int max, float wait) {
    return run_bar(
        bar_kind::direction,
        {"Could not load direction bar sound.\n", "Could not play direction bar sound.\n"},
        soundstring, d, min, max, wait);
}
