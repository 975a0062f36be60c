// Watching the 2D output for a sound server that has gone away or stopped answering.
#include "corelib/allegro_stuff/output_watch.h"

#include <atomic>
#include <chrono>

#include <pulse/context.h>
#include <pulse/mainloop.h>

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
// A server stopped and then continued takes back its whole buffer at once (some two seconds of
// frames); a lost output makes that many in a millisecond or two (80 M frames a second measured).
constexpr double burst_seconds = 3.0;

} // namespace

output_state judge_output(double frames, double seconds, double rate) {
    if (!(seconds >= shortest_look) || !(rate > 0)) return output_state::running;
    if (frames < stalled_speed * rate * seconds) return output_state::stalled;
    if (frames > lost_speed * rate * seconds) return output_state::lost;
    return output_state::running;
}

bool plainly_lost(double frames, double seconds, double rate) {
    if (!(rate > 0) || !(seconds >= 0)) return false;
    return frames > (lost_speed * seconds + burst_seconds) * rate;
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
        judged = 1e9;
        return output_state::running;
    }
    judged = now - since;
    const output_state state = judge_output(static_cast<double>(made - frames), now - since, rate);
    // Too short a look to judge keeps its start, so that many quick looks add up.
    if (now - since >= shortest_look) {
        frames = made;
        since = now;
    }
    return state;
}

bool output_watch::lost_now(const ALLEGRO_VOICE* voice, double now, double rate) const {
    return voice && voice == watched &&
           plainly_lost(static_cast<double>(mixed_frames() - frames), now - since, rate);
}

bool sound_server_answers(double seconds) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return true;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "gloam-manor probe");
    bool answered = true;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        using clock = std::chrono::steady_clock;
        const auto deadline = clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state) || state == PA_CONTEXT_READY) break;
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - clock::now());
            if (left.count() <= 0) {
                answered = false;
                break;
            }
            if (pa_mainloop_prepare(loop, static_cast<int>(left.count())) < 0 ||
                pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
        pa_context_disconnect(context);
    }
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    return answered;
}
