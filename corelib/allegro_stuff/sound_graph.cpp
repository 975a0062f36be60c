// The audio graph every sound shares: one output voice fed by "default", the player's two level
// mixers under it, and the scripts' named mixers; the voice is taken down in silence and set up
// again for the next sound.
#include <allegro5/allegro.h>
#include <allegro5/allegro_acodec.h>

#include "corelib/allegro_stuff/output_watch.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/allegro_stuff/sound_parts.h"
#include "corelib/platform/platform_system.h"

using sound_parts::default_mixer;
using sound_parts::live_sounds;
using sound_parts::sounds_mixer;

int sound::sounds = 0;
ALLEGRO_VOICE* sound::voice = nullptr;
std::map<std::string, ALLEGRO_MIXER*> sound::mixers;
std::map<std::string, ALLEGRO_SAMPLE*> sound::samples;
unsigned sound::graph_epoch = 0;

std::set<const sound*> sound_parts::live_sounds;
const char* const sound_parts::default_mixer = "default";
// The player's two levels are the gains of two mixers under "default": the menu music's, and a
// hidden one that carries every other sound (a name no script can give, as it starts with a
// control character). Named mixers of scripts feed the second, so they follow the game sounds.
const char* const sound_parts::sounds_mixer = "\x01sounds";

namespace {

constexpr unsigned graph_frequency = 44100;
// The samples are 16-bit, and so is the voice, whoever makes it.
constexpr ALLEGRO_AUDIO_DEPTH voice_depth = ALLEGRO_AUDIO_DEPTH_INT16;
const char* const music_mixer = "music";
float music_gain = 1.0f;
float sounds_gain = 1.0f;

bool is_level_mixer(const std::string& name) {
    return name == music_mixer || name == sounds_mixer;
}

float level_gain(const std::string& name) {
    return name == music_mixer ? music_gain : sounds_gain;
}

// Whether the voice is taken down for want of sound.
bool parked = false;
// Silence long enough to park the voice; checks no more often than check_every.
constexpr double idle_after = 3.0;
constexpr double check_every = 0.25;
// How long a new voice's stream needs before the first samples reach the server whole.
constexpr double wake_settle = 0.03;
double last_heard = 0;
double last_check = 0;
// Tells a stalled or lost output from a running one (output_watch.h).
output_watch watch;
// How long a sound server may take to answer before a voice is made (a healthy one takes a
// millisecond or two), and how long a silent one is left alone before it is asked again.
constexpr double server_answer_time = 0.1;
constexpr double server_ask_again = 1.0;
double unanswered_until = 0;
constexpr double wake_try_every = 1.0;
double next_wake_try = 0;

} // namespace

// Each object tries again, so a sound server that appears later is picked up by the sounds
// created after it.
void sound_parts::install_audio() {
    if (!al_is_system_installed() && !al_install_system(ALLEGRO_VERSION_INT, atexit)) return;
    if (!al_is_audio_installed()) {
        if (!install_audio_subsystem()) return;
        // The codec add-on's own flag outlives an audio shutdown that dropped its loaders, so a
        // fresh audio install always registers them again.
        al_init_acodec_addon();
    } else if (!al_is_acodec_addon_initialized()) {
        al_init_acodec_addon();
    }
}

bool sound::audio_usable() {
    if (audio_ready()) return true;
    forget_lost_graph();
    return false;
}

void sound::forget_lost_graph() {
    if (!voice && mixers.empty() && samples.empty()) return;
    voice = nullptr;
    parked = false;
    sound_parts::forget_decoding();
    mixers.clear();
    samples.clear();
    ++graph_epoch;
}

void sound::destroy_graph() {
    if (!audio_usable()) return;
    sound_parts::forget_decoding();
    for (auto& entry : samples)
        al_destroy_sample(entry.second);
    samples.clear();
    // Children before the mixers they feed: named ones, the two level mixers, then "default".
    for (auto& entry : mixers)
        if (entry.first != default_mixer && !is_level_mixer(entry.first))
            al_destroy_mixer(entry.second);
    for (auto& entry : mixers)
        if (is_level_mixer(entry.first)) al_destroy_mixer(entry.second);
    auto d = mixers.find(default_mixer);
    if (d != mixers.end()) al_destroy_mixer(d->second);
    mixers.clear();
    if (voice) al_destroy_voice(voice);
    voice = nullptr;
    parked = false;
}

bool sound::output_parked() {
    return parked;
}

void sound::tend_output() {
    finish_pending_starts();
    fill_ahead();
    if ((!voice && !parked) || !al_is_system_installed()) return;
    const double now = al_get_time();
    if (now - last_check < check_every) return;
    last_check = now;
    if (!audio_usable()) return;
    bool playing = false;
    for (const sound* s : live_sounds) {
        ALLEGRO_SAMPLE_INSTANCE* i = s->live_instance();
        if (i && al_get_sample_instance_playing(i)) {
            playing = true;
            break;
        }
    }
    if (parked) {
        // A sound started while no output could be made (its server gone) gets one once the
        // server is back. Each try costs a connection attempt (some 20 ms): one a second.
        if (playing && now >= next_wake_try) {
            next_wake_try = now + wake_try_every;
            wake_output();
        }
        return;
    }
    switch (watch.look(voice, now, graph_frequency)) {
    case output_state::lost:
        // Its server has gone: a new voice reaches the new server, or none until there is one.
        park_output();
        if (playing) wake_output();
        return;
    case output_state::stalled:
        // Taking a voice down waits for its output thread, which waits for the server: never
        // while the server takes nothing.
        return;
    case output_state::running:
        break;
    }
    if (playing) {
        last_heard = now;
        return;
    }
    if (now - last_heard < idle_after || !watch.recent()) return;
    park_output();
}

void sound::park_output() {
    if (!voice) return;
    al_detach_mixer(mixers.at(default_mixer));
    al_destroy_voice(voice);
    voice = nullptr;
    parked = true;
    watch.forget();
}

// Sets the parked voice up again, the default mixer feeding it as before. A voice whose server
// went since the last look is taken down first: a sound started on it would never be heard (a
// server restarted within the idle looks' second lost the first cue after its return).
bool sound::wake_output() {
    if (al_is_system_installed()) {
        const double now = al_get_time();
        if (!parked && watch.lost_now(voice, now, graph_frequency)) park_output();
        last_heard = last_check = now;
    }
    if (!parked) return true;
    // A server that does not answer would hold us in the voice's making; ask again later.
    if (al_is_system_installed() && al_get_time() < unanswered_until) return false;
    if (!sound_server_answers(server_answer_time)) {
        if (al_is_system_installed()) unanswered_until = al_get_time() + server_ask_again;
        return false;
    }
    if (!open_voice()) return false;
    parked = false;
    // A sound started on the new stream at once loses the first milliseconds of its opening
    // (up to 13 ms measured; 15 ms of waiting still lost some on a busy machine).
    al_rest(wake_settle);
    return true;
}

// The default mixer, and the voice it feeds unless the output is parked: the first object builds
// them, and a later object or load makes whatever a failure or a teardown left missing. False
// when one of them is missing still.
bool sound::ensure_graph() {
    if (!mixers.count(default_mixer) && !make_mixer(default_mixer)) return false;
    if (voice || parked || open_voice()) return true;
    log("Default voice could not be created!\n");
    return false;
}

// The one output voice, fed by "default" (which exists); false, and no voice, when the sound
// server refuses it.
bool sound::open_voice() {
    ALLEGRO_VOICE* v = al_create_voice(graph_frequency, voice_depth, ALLEGRO_CHANNEL_CONF_2);
    if (!v) return false;
    if (!al_attach_mixer_to_voice(mixers.at(default_mixer), v)) {
        al_destroy_voice(v);
        return false;
    }
    voice = v;
    return true;
}

// A mixer made on demand. The graph is one voice fed by "default", which is fed by the two level
// mixers; every other named mixer feeds the game sounds' one, so its sounds are heard and follow
// the player's level.
ALLEGRO_MIXER* sound::make_mixer(const std::string& name) {
    ALLEGRO_MIXER* parent = nullptr;
    if (name != default_mixer) {
        const std::string parent_name = is_level_mixer(name) ? default_mixer : sounds_mixer;
        auto p = mixers.find(parent_name);
        if (p != mixers.end())
            parent = p->second;
        else if (parent_name == sounds_mixer)
            parent = make_mixer(sounds_mixer);
    }
    ALLEGRO_MIXER* m =
        al_create_mixer(graph_frequency, ALLEGRO_AUDIO_DEPTH_FLOAT32, ALLEGRO_CHANNEL_CONF_2);
    if (!m) {
        log("Could not create mixer " + name + "!\n");
        return nullptr;
    }
    // "default" comes before any voice, which open_voice attaches to it.
    if (name == default_mixer) {
        count_mixed_frames(m);
    } else if (parent && !al_attach_mixer_to_mixer(m, parent)) {
        log("Could not attach mixer " + name + " to the default mixer!\n");
        al_destroy_mixer(m);
        return nullptr;
    }
    if (is_level_mixer(name)) al_set_mixer_gain(m, level_gain(name));
    mixers[name] = m;
    return m;
}

void set_output_levels(int music, int sounds) {
    auto gain = [](int percent) {
        return static_cast<float>(percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100.0f;
    };
    music_gain = gain(music);
    sounds_gain = gain(sounds);
    if (!audio_ready()) return;
    for (const char* name : {music_mixer, sounds_mixer}) {
        auto m = sound::mixers.find(name);
        if (m != sound::mixers.end()) al_set_mixer_gain(m->second, level_gain(name));
    }
}
