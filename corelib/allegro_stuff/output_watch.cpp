// Watching the 2D output for a sound server that has gone away or stopped answering.
#include "corelib/allegro_stuff/output_watch.h"

#include <atomic>

namespace {

std::atomic<unsigned long long> frames_made{0};

void count_frames(void*, unsigned int samples, void*) {
    frames_made.fetch_add(samples, std::memory_order_relaxed);
}

// A healthy output runs at its rate, give or take the output's buffering (the library mixes 4096
// frames at a time, and bursts a few thousand when it starts); a lost one runs hundreds of times
// faster. Under a quarter of the rate counts as stalled, so that a server stopped during a look
// is seen by it.
constexpr double lost_speed = 4.0;
constexpr double stalled_speed = 0.25;
constexpr double shortest_look = 0.1;

} // namespace

output_state judge_output(double frames, double seconds, double rate) {
    if (!(seconds >= shortest_look) || !(rate > 0)) return output_state::running;
    if (frames < stalled_speed * rate * seconds) return output_state::stalled;
    if (frames > lost_speed * rate * seconds) return output_state::lost;
    return output_state::running;
}

bool count_mixed_frames(ALLEGRO_MIXER* mixer) {
    return mixer && al_set_mixer_postprocess_callback(mixer, count_frames, nullptr);
}

unsigned long long mixed_frames() {
    return frames_made.load(std::memory_order_relaxed);
}

output_state output_watch::look(const ALLEGRO_VOICE* voice, double now, double rate) {
    const unsigned long long made = mixed_frames();
    if (voice != watched) {
        watched = voice;
        frames = made;
        since = now;
        return output_state::running;
    }
    const output_state state = judge_output(static_cast<double>(made - frames), now - since, rate);
    // Too short a look to judge keeps its start, so that many quick looks add up.
    if (now - since >= shortest_look) {
        frames = made;
        since = now;
    }
    return state;
}
