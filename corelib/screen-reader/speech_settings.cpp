// The player's voice on the speech connection, and the history of what was said to them.
#include "corelib/screen-reader/speech_settings.h"

#include <cstdlib>
#include <deque>

#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/sigpipe_guard.h"

namespace {

speech_params params;
std::deque<std::string> history;
// How far back the review is: 0 = the newest text.
std::size_t review = 0;
int unrecorded_depth = 0;

// The module first: a voice name belongs to the module that lists it.
void apply(SPDConnection* sd, const speech_params& p) {
    if (!sd) return;
    sigpipe_guard guard;
    if (!p.output_module.empty()) spd_set_output_module(sd, p.output_module.c_str());
    if (!p.voice.empty()) spd_set_synthesis_voice(sd, p.voice.c_str());
    if (p.rate) spd_set_voice_rate(sd, *p.rate);
    if (p.pitch) spd_set_voice_pitch(sd, *p.pitch);
    if (p.volume) spd_set_volume(sd, *p.volume);
}

// A connection to ask with: the readers' shared one, opened for the question if need be.
template <class F> auto ask(F f, decltype(f(nullptr)) none) {
    screen_reader reader;
    if (!reader.sd_is_available()) return none;
    sigpipe_guard guard;
    return f(screen_reader::sd);
}

int in_range(int v) {
    return v < -100 ? -100 : v > 100 ? 100 : v;
}

} // namespace

void set_speech_params(const speech_params& p) {
    const speech_params old = params;
    params = p;
    SPDConnection* sd = screen_reader::sd;
    if (!sd) return;
    sigpipe_guard guard;
    // The service has no way back to its own defaults on a connection that set a value, so
    // giving one up takes a fresh connection, opened by the next text spoken.
    const bool given_up = (old.rate && !p.rate) || (old.pitch && !p.pitch) ||
                          (old.volume && !p.volume) || (!old.voice.empty() && p.voice.empty()) ||
                          (!old.output_module.empty() && p.output_module.empty());
    if (given_up) {
        spd_close(sd);
        screen_reader::sd = nullptr;
        return;
    }
    // Only what changed: a new module would otherwise be asked for its voice again.
    speech_params changed;
    if (old.output_module != p.output_module) changed.output_module = p.output_module;
    if (old.voice != p.voice || !changed.output_module.empty()) changed.voice = p.voice;
    if (old.rate != p.rate) changed.rate = p.rate;
    if (old.pitch != p.pitch) changed.pitch = p.pitch;
    if (old.volume != p.volume) changed.volume = p.volume;
    apply(sd, changed);
}

const speech_params& current_speech_params() {
    return params;
}

void apply_speech_params(SPDConnection* sd) {
    apply(sd, params);
}

int speech_rate_now() {
    return ask([](SPDConnection* sd) { return in_range(spd_get_voice_rate(sd)); }, 0);
}

int speech_pitch_now() {
    return ask([](SPDConnection* sd) { return in_range(spd_get_voice_pitch(sd)); }, 0);
}

int speech_volume_now() {
    return ask([](SPDConnection* sd) { return in_range(spd_get_volume(sd)); }, 100);
}

std::vector<std::string> speech_output_modules() {
    return ask(
        [](SPDConnection* sd) {
            std::vector<std::string> names;
            char** list = spd_list_modules(sd);
            if (!list) return names;
            for (char** m = list; *m; ++m) {
                names.emplace_back(*m);
                free(*m);
            }
            free(list);
            return names;
        },
        std::vector<std::string>());
}

std::vector<std::string> speech_voices() {
    return ask(
        [](SPDConnection* sd) {
            std::vector<std::string> names;
            SPDVoice** list = spd_list_synthesis_voices(sd);
            if (!list) return names;
            for (SPDVoice** v = list; *v; ++v)
                if ((*v)->name) names.emplace_back((*v)->name);
            free_spd_voices(list);
            return names;
        },
        std::vector<std::string>());
}

void speech_history::record(const std::string& text) {
    if (!recording() || text.empty()) return;
    history.push_back(text);
    if (history.size() > limit) history.pop_front();
    review = 0;
}

std::string speech_history::latest() {
    review = 0;
    return history.empty() ? std::string() : history.back();
}

std::string speech_history::step_back() {
    if (history.empty()) return std::string();
    if (review + 1 < history.size()) ++review;
    return history[history.size() - 1 - review];
}

std::vector<std::string> speech_history::texts() {
    return std::vector<std::string>(history.begin(), history.end());
}

void speech_history::clear() {
    history.clear();
    review = 0;
}

speech_history::unrecorded::unrecorded() {
    ++unrecorded_depth;
}

speech_history::unrecorded::~unrecorded() {
    --unrecorded_depth;
}

bool speech_history::recording() {
    return unrecorded_depth == 0;
}
