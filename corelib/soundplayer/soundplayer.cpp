// Sound player utilities: fades, blocking playback and engine-owned one-shot sounds.
#include "corelib/soundplayer/soundplayer.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <allegro5/allegro.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/allegro_stuff/sound_wait.h"
#include "corelib/misc/error_log.h"
#include "corelib/player/quick_keys.h"

std::vector<std::unique_ptr<sound>> sounds_vec;

long fade_step_count(float time) {
    // The float widens before dividing: 0.3f is slightly above 0.3, giving about 60.000002, which
    // the ceiling below turns into 61.
    const double n = static_cast<double>(time) / fade_step_time;
    // Loop while x < n: ceil(n) steps for n > 0. NaN and non-positive times take none.
    if (!(n > 0)) return 0;
    // Converting a double beyond long's range is undefined, so huge times and infinity are capped
    // here.
    if (n >= static_cast<double>(LONG_MAX)) return LONG_MAX;
    return static_cast<long>(std::ceil(n));
}

void fade(sound* s, int start, int end, float time) {
    if (!s) return;
    s->set_gain(start);
    const double n = static_cast<double>(time) / fade_step_time;
    // Decibels per step: 0 to -50 over 0.5 s is 100 steps of -0.5. A zero time makes this infinite
    // or NaN, but the loop then takes no step.
    const double step = (static_cast<double>(end) - start) / n;
    for (long x = 0, steps = fade_step_count(time); x < steps && !wait_stop_asked(); ++x) {
        al_rest(fade_step_time);
        quick_keys::look();
        s->set_gain(s->get_gain() + step);
    }
    // Reached also when a stop request cuts the fade short or no step was taken.
    s->stop();
}

bool play_sound_wait(sound* s) {
    return play_to_end(s);
}

bool play_sound_wait(const std::string& file) {
    sound s;
    if (!s.load(file, "default")) {
        log("Could not load sound " + file + ".\n");
        return false;
    }
    return play_sound_wait(&s);
}

bool play_sound(const std::string& file) {
    auto s = std::make_unique<sound>();
    if (!s->load(file, "default") || !s->play()) return false;
    // The list must own the sound, or it would be destroyed on return. Finished ones stay until
    // the next successful play or sound_cleanup.
    sounds_vec.push_back(std::move(s));
    sounds_vec.erase(
        std::remove_if(sounds_vec.begin(), sounds_vec.end(),
                       [](const std::unique_ptr<sound>& p) { return !p->is_playing(); }),
        sounds_vec.end());
    return true;
}

void sound_cleanup() {
    sounds_vec.clear();
}
