// One playable copy of an audio file on the 2D mixer, and the audio graph all copies share.
#include "corelib/allegro_stuff/sound.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <allegro5/allegro.h>
#include <allegro5/allegro_acodec.h>

#include "corelib/allegro_stuff/output_watch.h"
#include "corelib/allegro_stuff/sound_units.h"
#include "corelib/audio_file/avformat.h"
#include "corelib/audio_file/frame_block.h"
#include "corelib/platform/platform_system.h"

int sound::sounds = 0;
ALLEGRO_VOICE* sound::voice = nullptr;
std::map<std::string, ALLEGRO_MIXER*> sound::mixers;
std::map<std::string, ALLEGRO_SAMPLE*> sound::samples;
unsigned sound::graph_epoch = 0;

namespace {

// Every live object, so the idle check can ask whether any of them is playing.
std::set<const sound*> live_sounds;
// The parked voice's format, to build it again the same.
bool parked = false;
ALLEGRO_AUDIO_DEPTH parked_depth = ALLEGRO_AUDIO_DEPTH_INT16;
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

// Decoded doubles as 16-bit samples, the depth of the output voice, at half the memory of floats.
void to_pcm(const double* in, size_t count, int16_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const double v = in[i] * 32767.0;
        // NaN (from a broken float file) becomes silence.
        out[i] = v >= 32767.0    ? 32767
                 : v <= -32768.0 ? -32768
                 : v == v        ? static_cast<int16_t>(std::lround(v))
                                 : 0;
    }
}

// A long file (music, a long logo) costs the start almost nothing, while the short sounds of
// games (a few seconds at most) are decoded whole at once as ever. One that states its length
// plays while it is decoded (filling_file, below). One that does not (an MP3 timed by its bit
// rate) is decoded in two steps: its first second at load, enough to know it decodes and to give
// its instances their format, and the whole of it at the next idle moment (a menu waiting for a
// key, a rest) or the next use of any sound; a play in between starts once the whole is there.
constexpr int first_part_frames = 44100;
constexpr double long_file_seconds = 5.0;
std::set<std::string> partial_files;
// Whether some object's play waits for the rest of its file.
bool pending_starts = false;

// A long file whose container states its length plays while it is still being decoded: its
// sample is made that long at once, silent beyond what is decoded so far, and the same decoder
// goes on at idle moments and at uses of any sound, a part at a time, keeping ahead of every
// copy that plays it. The parts join sample for sample, as one decoding gives them. Nothing is
// decoded for a file that nothing plays, so a logo skipped early costs only what came before.
struct filling_file {
    std::unique_ptr<audio_decoder> decoder;
    int16_t* pcm = nullptr; // the sample's own buffer
    size_t capacity = 0;    // its length in frames
    size_t filled = 0;      // frames decoded into it so far
    size_t channels = 0;

    // Frames past the stated length are dropped: the sample cannot grow while it plays.
    bool append(const double* samples, int frames) {
        const size_t n = std::min(static_cast<size_t>(frames), capacity - filled);
        to_pcm(samples, n * channels, pcm + filled * channels);
        filled += n;
        return true;
    }
};
std::map<std::string, filling_file> filling;
// Seconds of the file kept decoded ahead of the furthest playing copy (a script may go this long
// without resting or touching a sound), the most decoded in one go, and how often to look.
constexpr double fill_lead = 3.0;
// At a play the lead is made this long at once, so that a script that goes on without resting
// still hears the file whole, while the play itself stays quick.
constexpr double fill_lead_at_play = 2.0;
constexpr double fill_step_most = 2.0;
constexpr double fill_every = 0.02;
double last_fill = -1;
// Longer files are decoded in the two steps above: a header is believed up to this length, and
// a file that ends more than fill_short_by seconds before its stated end is cut to its sound.
constexpr double fill_longest_seconds = 20 * 60;
constexpr double fill_short_by = 0.1;

constexpr unsigned graph_frequency = 44100;
const char* const default_mixer = "default";
// The player's two levels are the gains of two mixers under "default": the menu music's, and a
// hidden one that carries every other sound (a name no script can give, as it starts with a
// control character). Named mixers of scripts feed the second, so they follow the game sounds.
const char* const music_mixer = "music";
const char* const sounds_mixer = "\x01sounds";
float music_gain = 1.0f;
float sounds_gain = 1.0f;

bool is_level_mixer(const std::string& name) {
    return name == music_mixer || name == sounds_mixer;
}

float level_gain(const std::string& name) {
    return name == music_mixer ? music_gain : sounds_gain;
}

// Installs whatever of system, audio and codecs is missing. Each object tries again, so a sound
// server that appears later is picked up by the sounds created after it.
void install_audio() {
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

} // namespace

ALLEGRO_SAMPLE* load_sample_file(const std::string& file) {
    return load_sample_start(file, 0, nullptr);
}

namespace {

void* allegro_realloc(void* p, size_t n) {
    return al_realloc(p, n);
}
void allegro_free(void* p) {
    al_free(p);
}

// 16-bit frames in a block that grows as they are decoded; al_free releases it, so it can be
// handed to al_create_sample as its own, with a frame count that fits its unsigned length.
using pcm_block = frame_block<int16_t, allegro_realloc, allegro_free>;

// Gives an instance another sample. The library resets the instance's gain, pan, speed and play
// mode when it does; a sound keeps its own.
void set_sample_keeping_settings(ALLEGRO_SAMPLE_INSTANCE* i, ALLEGRO_SAMPLE* sample) {
    const float gain = al_get_sample_instance_gain(i);
    const float pan = al_get_sample_instance_pan(i);
    const float speed = al_get_sample_instance_speed(i);
    const ALLEGRO_PLAYMODE mode = al_get_sample_instance_playmode(i);
    al_set_sample(i, sample);
    al_set_sample_instance_gain(i, gain);
    al_set_sample_instance_pan(i, pan);
    al_set_sample_instance_speed(i, speed);
    al_set_sample_instance_playmode(i, mode);
}

} // namespace

// Decoded by our own FFmpeg decoder, the one the 3D sounds use: it reads every format and depth
// they play, and a damaged file ends in a clean failure instead of inside a codec add-on. Each
// decoded block becomes 16-bit samples at once, so a long file never exists as doubles whole.
namespace {

// The samples of an open file, for at most about max_frames frames (all if 0) of a file that
// says it is long; *cut tells whether it went on beyond them.
ALLEGRO_SAMPLE* decode_sample(audio_decoder& decoder, int max_frames, bool* cut) {
    const int channels = decoder.channels();
    if (channels != 1 && channels != 2) return nullptr;
    // Only a file that says it is long is cut short; one that does not say is read whole.
    if (max_frames > 0 && decoder.stated_seconds() <= long_file_seconds) max_frames = 0;
    pcm_block block(channels, static_cast<size_t>(UINT_MAX));
    const audio_decoder::sink keep = [&block, channels](const double* samples, int frames) {
        int16_t* at = block.extend(frames);
        if (!at) return false;
        to_pcm(samples, static_cast<size_t>(frames) * static_cast<size_t>(channels), at);
        return true;
    };
    if (decoder.decode(max_frames, keep)) {
        if (cut) *cut = true;
        decoder.finish(keep);
    }
    if (decoder.out_of_memory() || block.size() == 0) return nullptr;
    const auto frames = static_cast<unsigned>(block.size());
    int16_t* pcm = block.release();
    ALLEGRO_SAMPLE* sample =
        al_create_sample(pcm, frames, static_cast<unsigned>(sample_rate), ALLEGRO_AUDIO_DEPTH_INT16,
                         channels == 1 ? ALLEGRO_CHANNEL_CONF_1 : ALLEGRO_CHANNEL_CONF_2, true);
    if (!sample) al_free(pcm);
    return sample;
}

// A long file that states its length becomes a sample of that length with its first part
// decoded, the rest left to fill_ahead; other files load as load_sample_start loads them.
ALLEGRO_SAMPLE* load_sample_deferred(const std::string& file, bool* cut) {
    *cut = false;
    if (file.empty() || !audio_ready()) return nullptr;
    auto decoder = std::make_unique<audio_decoder>();
    if (decoder->open(file.c_str(), false) != 0) return nullptr;
    const int channels = decoder->channels();
    const long long stated = decoder->stated_frames();
    if (decoder->stated_seconds() <= long_file_seconds || stated <= first_part_frames ||
        decoder->stated_seconds() > fill_longest_seconds || (channels != 1 && channels != 2))
        return decode_sample(*decoder, first_part_frames, cut);

    filling_file f;
    f.channels = static_cast<size_t>(channels);
    f.capacity = static_cast<size_t>(stated);
    // Zeroed pages cost nothing until written: the silence beyond the decoded part is free.
    f.pcm = static_cast<int16_t*>(al_calloc(f.capacity * f.channels, sizeof(int16_t)));
    if (!f.pcm) return nullptr;
    const audio_decoder::sink keep = [&f](const double* samples, int frames) {
        return f.append(samples, frames);
    };
    const bool more = decoder->decode(first_part_frames, keep) && f.filled < f.capacity;
    if (decoder->out_of_memory() || f.filled == 0) {
        al_free(f.pcm);
        return nullptr;
    }
    // All there is came at once, short of the stated length: the sample is only that long.
    if (!more) f.capacity = f.filled;
    ALLEGRO_SAMPLE* sample =
        al_create_sample(f.pcm, static_cast<unsigned>(f.capacity),
                         static_cast<unsigned>(sample_rate), ALLEGRO_AUDIO_DEPTH_INT16,
                         channels == 1 ? ALLEGRO_CHANNEL_CONF_1 : ALLEGRO_CHANNEL_CONF_2, true);
    if (!sample) {
        al_free(f.pcm);
        return nullptr;
    }
    if (more) {
        f.decoder = std::move(decoder);
        filling[file] = std::move(f);
    }
    return sample;
}

} // namespace

ALLEGRO_SAMPLE* load_sample_start(const std::string& file, int max_frames, bool* cut) {
    if (cut) *cut = false;
    // Samples belong to the audio add-on, which must be up to make one.
    if (file.empty() || !audio_ready()) return nullptr;
    audio_decoder decoder;
    if (decoder.open(file.c_str(), false) != 0) return nullptr;
    return decode_sample(decoder, max_frames, cut);
}

void sound::instance_deleter::operator()(ALLEGRO_SAMPLE_INSTANCE* p) const {
    al_destroy_sample_instance(p);
}

sound::sound()
    : looping(false), panval(0), gainval(0), pitchval(100), paused(false), active(false) {
    // A graph left from before an audio shutdown is gone; drop it before audio comes back.
    audio_usable();
    install_audio();
    ++sounds;
    live_sounds.insert(this);
    if (!audio_usable()) return;

    if (mixers.find(default_mixer) == mixers.end()) {
        ALLEGRO_MIXER* m =
            al_create_mixer(graph_frequency, ALLEGRO_AUDIO_DEPTH_FLOAT32, ALLEGRO_CHANNEL_CONF_2);
        if (!m) {
            log("Default mixer could not be created!\n");
            return;
        }
        mixers[default_mixer] = m;
        count_mixed_frames(m);
        if (voice && !al_attach_mixer_to_voice(m, voice))
            log("Could not attach default mixer to default voice!\n");
    }
    if (voice || parked) return;
    voice = al_create_voice(graph_frequency, ALLEGRO_AUDIO_DEPTH_INT16, ALLEGRO_CHANNEL_CONF_2);
    if (!voice) {
        log("Default voice could not be created!\n");
        return;
    }
    if (!al_attach_mixer_to_voice(mixers[default_mixer], voice))
        log("Could not attach default mixer to default voice!\n");
}

sound::~sound() {
    --sounds;
    live_sounds.erase(this);
    if (ALLEGRO_SAMPLE_INSTANCE* i = live_instance()) al_stop_sample_instance(i);
    if (live_instance())
        si.reset();
    else
        si.release(); // already freed with a lost graph, or never made
    if (sounds == 0) destroy_graph();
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
    partial_files.clear();
    filling.clear();
    pending_starts = false;
    mixers.clear();
    samples.clear();
    ++graph_epoch;
}

void sound::destroy_graph() {
    if (!audio_usable()) return;
    filling.clear();
    for (auto& entry : samples)
        al_destroy_sample(entry.second);
    samples.clear();
    partial_files.clear();
    pending_starts = false;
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
    auto d = mixers.find(default_mixer);
    if (!voice || d == mixers.end()) return; // a voice fed straight by a named mixer stays
    parked_depth = al_get_voice_depth(voice);
    al_detach_mixer(d->second);
    al_destroy_voice(voice);
    voice = nullptr;
    parked = true;
}

// Sets the parked voice up again, the default mixer feeding it as before.
bool sound::wake_output() {
    if (al_is_system_installed()) last_heard = last_check = al_get_time();
    if (!parked) return true;
    auto d = mixers.find(default_mixer);
    if (d == mixers.end()) return false;
    // A server that does not answer would hold us in the voice's making; ask again later.
    if (al_is_system_installed() && al_get_time() < unanswered_until) return false;
    if (!sound_server_answers(server_answer_time)) {
        if (al_is_system_installed()) unanswered_until = al_get_time() + server_ask_again;
        return false;
    }
    ALLEGRO_VOICE* v = al_create_voice(graph_frequency, parked_depth, ALLEGRO_CHANNEL_CONF_2);
    if (!v) return false;
    if (!al_attach_mixer_to_voice(d->second, v)) {
        al_destroy_voice(v);
        return false;
    }
    voice = v;
    parked = false;
    // A sound started on the new stream at once loses the first milliseconds of its opening
    // (up to 13 ms measured; 15 ms of waiting still lost some on a busy machine).
    al_rest(wake_settle);
    return true;
}

// Every use of an instance first starts the plays that wait for the rest of their file: any
// sound activity after such a play (or the next idle moment) is the time to finish it.
ALLEGRO_SAMPLE_INSTANCE* sound::instance() const {
    if (pending_starts) finish_pending_starts();
    if (!filling.empty()) fill_ahead();
    return live_instance();
}

ALLEGRO_SAMPLE_INSTANCE* sound::live_instance() const {
    if (!si || si_epoch != graph_epoch || !audio_ready()) return nullptr;
    return si.get();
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
    if (name == default_mixer) {
        count_mixed_frames(m);
        if (voice && !al_attach_mixer_to_voice(m, voice)) {
            log("Could not attach default mixer to default voice!\n");
            al_destroy_mixer(m);
            return nullptr;
        }
    } else if (parent && !al_attach_mixer_to_mixer(m, parent)) {
        log("Could not attach mixer " + name + " to the default mixer!\n");
        al_destroy_mixer(m);
        return nullptr;
    }
    if (is_level_mixer(name)) al_set_mixer_gain(m, level_gain(name));
    mixers[name] = m;
    return m;
}

bool sound::load(const std::string& file, const std::string& mixer) {
    return load_file(file, mixer, true);
}

bool sound::load_file(const std::string& file, const std::string& mixer, bool defer) {
    const std::string name = mixer.empty() ? default_mixer : mixer;
    if (!audio_usable()) {
        log("Could not create mixer " + name + "!\n");
        return false;
    }
    // A stale instance from a lost graph must not be destroyed later.
    if (si && !live_instance()) si.release();

    ALLEGRO_MIXER* m = nullptr;
    auto found = mixers.find(name);
    if (found != mixers.end())
        m = found->second;
    else if (!(m = make_mixer(name)))
        return false;

    if (!voice && !parked) {
        voice =
            al_create_voice(graph_frequency, ALLEGRO_AUDIO_DEPTH_FLOAT32, ALLEGRO_CHANNEL_CONF_2);
        if (!voice) {
            log("Could not create default voice!\n");
            return false;
        }
        auto d = mixers.find(default_mixer);
        ALLEGRO_MIXER* out = d != mixers.end() ? d->second : m;
        if (!al_attach_mixer_to_voice(out, voice)) {
            log("Could not attach mixer " + name + " to default voice!\n");
            return false;
        }
    }

    // A sound on "default" is heard through the game sounds' level.
    if (name == default_mixer) {
        auto level = mixers.find(sounds_mixer);
        if (level != mixers.end())
            m = level->second;
        else if (ALLEGRO_MIXER* made = make_mixer(sounds_mixer))
            m = made;
    }

    ALLEGRO_SAMPLE* sample = nullptr;
    auto cached = samples.find(file);
    if (cached != samples.end()) {
        if (!defer) {
            finish_partial(file);
            finish_filling(file);
        }
        sample = samples[file];
    } else {
        bool cut = false;
        sample = defer ? load_sample_deferred(file, &cut) : load_sample_start(file, 0, &cut);
        if (!sample) {
            log("Could not load file " + file + "!\n");
            return false;
        }
        samples[file] = sample;
        if (cut) partial_files.insert(file);
    }

    si.reset(al_create_sample_instance(sample));
    si_epoch = graph_epoch;
    paused_position = 0;
    start_pending = false;
    file_name = file;
    if (!si) {
        log("could not create sample instance!\n");
        return false;
    }
    if (!al_attach_sample_instance_to_mixer(si.get(), m)) {
        log("Could not attach the sample instance to the " + name + " mixer!\n");
        si.reset();
        return false;
    }
    set_gain(0);
    active = true;
    return true;
}

double sound::get_pan() const {
    return panval;
}

bool sound::set_pan(double pan_value) {
    if (std::isnan(pan_value)) return false;
    pan_value = sound_units::clamp_pan(pan_value);
    const double mapped = pan(pan_value);
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    if (!al_set_sample_instance_pan(i, static_cast<float>(mapped))) return false;
    panval = pan_value;
    return true;
}

void sound::set_pan_noreturn(double pan_value) {
    set_pan(pan_value);
}

double sound::get_gain() const {
    return gainval;
}

bool sound::set_gain(double gain) {
    if (std::isnan(gain)) return false;
    gain = sound_units::clamp_gain(gain);
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    const unsigned channels = al_get_channel_count(al_get_sample_instance_channels(i));
    const double linear = sound_units::linear_gain(gain, channels);
    if (!al_set_sample_instance_gain(i, static_cast<float>(linear))) return false;
    gainval = gain;
    return true;
}

void sound::set_gain_noreturn(double gain) {
    set_gain(gain);
}

double sound::get_pitch() const {
    return pitchval;
}

bool sound::set_pitch(double pitch) {
    if (std::isnan(pitch)) return false;
    pitch = sound_units::clamp_pitch(pitch);
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    if (!al_set_sample_instance_speed(i, static_cast<float>(sound_units::speed_factor(pitch))))
        return false;
    pitchval = pitch;
    return true;
}

void sound::set_pitch_noreturn(double pitch) {
    set_pitch(pitch);
}

bool sound::get_loop() const {
    return looping;
}

bool sound::set_loop(bool loop) {
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    if (!al_set_sample_instance_playmode(i, loop ? ALLEGRO_PLAYMODE_LOOP : ALLEGRO_PLAYMODE_ONCE))
        return false;
    looping = loop;
    return true;
}

void sound::set_loop_noreturn(bool loop) {
    set_loop(loop);
}

bool sound::play() {
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    seen_since = -1;
    wake_output();
    if (partial_files.count(file_name)) {
        // Started as soon as the whole file is decoded, from its start.
        start_pending = true;
        pending_starts = true;
        paused = false;
        paused_position = 0;
        return true;
    }
    if (paused) {
        // The library rewinds an instance it stops, so a resume puts the position back first.
        al_set_sample_instance_position(i, paused_position);
        const bool resumed = al_set_sample_instance_playing(i, true);
        paused = !resumed;
        return resumed;
    }
    const bool started = al_play_sample_instance(i);
    set_gain(gainval);
    // A file still being decoded gets its lead now, once it is heard: the script may not rest
    // or touch a sound for a while.
    if (started && filling.count(file_name)) fill_ahead(true);
    return started;
}

bool sound::pause() {
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    if (paused) return true;
    const unsigned position = al_get_sample_instance_position(i);
    const bool stopped = al_set_sample_instance_playing(i, false);
    if (stopped) paused_position = position;
    paused = stopped;
    return stopped;
}

bool sound::stop() {
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    paused_position = 0;
    start_pending = false;
    return al_stop_sample_instance(i);
}

bool sound::is_playing() const {
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i) return false;
    if (start_pending) return true;
    return al_get_sample_instance_playing(i) && !standing_still(i);
}

// On an output that takes nothing (its sound server stopped) a one-shot never ends: its position
// stands still and the library goes on calling it playing, so a script waiting for its end
// would wait for ever. One whose position has not moved for stuck_after seconds is no longer
// playing; a healthy output moves every sound within a few hundredths of a second, and even the
// stall of a first play on an idle server stays well under it.
bool sound::standing_still(ALLEGRO_SAMPLE_INSTANCE* i) const {
    constexpr double stuck_after = 3.0;
    // A loop ends only when stopped, stalled or not, and keeps its place for when sound returns.
    if (!al_is_system_installed() || al_get_sample_instance_playmode(i) != ALLEGRO_PLAYMODE_ONCE)
        return false;
    const unsigned at = al_get_sample_instance_position(i);
    const double now = al_get_time();
    if (at != seen_position || seen_since < 0) {
        seen_position = at;
        seen_since = now;
        return false;
    }
    return now - seen_since > stuck_after;
}

double sound::seconds_left() const {
    ALLEGRO_SAMPLE_INSTANCE* i = instance();
    if (!i || !(start_pending || al_get_sample_instance_playing(i))) return 0;
    if (al_get_sample_instance_playmode(i) != ALLEGRO_PLAYMODE_ONCE) return HUGE_VAL;
    const double length = al_get_sample_instance_length(i);
    const double at = start_pending ? 0 : al_get_sample_instance_position(i);
    const double rate =
        static_cast<double>(al_get_sample_instance_frequency(i)) * al_get_sample_instance_speed(i);
    return rate > 0 && length > at ? (length - at) / rate : 0;
}

void sound::finish_pending_starts() {
    // finish_partial starts instances through this class's own calls: no second round inside.
    static bool finishing = false;
    if (finishing || !pending_starts) return;
    finishing = true;
    std::set<std::string> wanted;
    for (const sound* s : live_sounds)
        if (s->start_pending) wanted.insert(s->file_name);
    for (const std::string& file : wanted)
        finish_partial(file);
    // Whatever could not be started (its graph gone meanwhile) waits no longer.
    for (const sound* s : live_sounds)
        const_cast<sound*>(s)->start_pending = false;
    pending_starts = false;
    finishing = false;
}

// Decodes a partly loaded file whole and moves its instances onto the full sample, each keeping
// its settings; those whose play is waiting start now. If the second decoding fails, the first
// part is all there is.
void sound::finish_partial(const std::string& file) {
    if (!partial_files.count(file)) return;
    partial_files.erase(file);
    auto cached = samples.find(file);
    if (cached == samples.end() || !audio_usable()) return;
    ALLEGRO_SAMPLE* part = cached->second;
    ALLEGRO_SAMPLE* whole = load_sample_file(file);
    for (const sound* c : live_sounds) {
        sound* s = const_cast<sound*>(c);
        ALLEGRO_SAMPLE_INSTANCE* i = s->live_instance();
        if (!i || s->file_name != file) continue;
        if (whole) {
            set_sample_keeping_settings(i, whole);
        }
        if (s->start_pending) {
            s->start_pending = false;
            al_play_sample_instance(i);
            s->set_gain(s->gainval);
        }
    }
    if (whole) {
        cached->second = whole;
        al_destroy_sample(part);
    }
}

// Decodes more of each long file that some copy is playing, up to fill_lead seconds beyond the
// furthest of them (faster copies need more), fill_step_most seconds at a time.
void sound::fill_ahead(bool at_play) {
    if (filling.empty() || !al_is_system_installed()) return;
    const double now = al_get_time();
    if (!at_play && now - last_fill < fill_every) return;
    const double lead = at_play ? fill_lead_at_play : fill_lead;
    last_fill = now;
    for (auto it = filling.begin(); it != filling.end();) {
        filling_file& f = it->second;
        double need = 0;
        for (const sound* s : live_sounds) {
            ALLEGRO_SAMPLE_INSTANCE* i = s->live_instance();
            if (!i || s->file_name != it->first || !al_get_sample_instance_playing(i)) continue;
            const double speed = std::max(1.0f, al_get_sample_instance_speed(i));
            need = std::max(need, al_get_sample_instance_position(i) + lead * sample_rate * speed);
        }
        if (need <= static_cast<double>(f.filled)) {
            ++it;
            continue;
        }
        const double most = fill_step_most * sample_rate;
        const auto frames = static_cast<long long>(std::min(need - f.filled, most));
        const audio_decoder::sink keep = [&f](const double* samples, int n) {
            return f.append(samples, n);
        };
        if (f.decoder->decode(frames, keep) && f.filled < f.capacity) {
            ++it;
            continue;
        }
        const std::string file = it->first;
        const size_t filled = f.filled, capacity = f.capacity;
        it = filling.erase(it);
        if (filled + fill_short_by * sample_rate < capacity) fit_sample(file, filled);
    }
}

// Cuts the sample of a file that ended well before the length its header stated (damaged, or
// a header that lies) to what it holds, so that its copies end where its sound does: each copy
// moves onto the shorter sample with its settings, one that was playing going on from where it
// was.
void sound::fit_sample(const std::string& file, size_t frames) {
    auto cached = samples.find(file);
    if (cached == samples.end() || frames == 0) return;
    ALLEGRO_SAMPLE* old = cached->second;
    const ALLEGRO_CHANNEL_CONF conf = al_get_sample_channels(old);
    const size_t bytes = frames * al_get_channel_count(conf) * sizeof(int16_t);
    auto* pcm = static_cast<int16_t*>(al_malloc(bytes));
    if (!pcm) return;
    std::memcpy(pcm, al_get_sample_data(old), bytes);
    ALLEGRO_SAMPLE* cut =
        al_create_sample(pcm, static_cast<unsigned>(frames), al_get_sample_frequency(old),
                         ALLEGRO_AUDIO_DEPTH_INT16, conf, true);
    if (!cut) {
        al_free(pcm);
        return;
    }
    for (const sound* c : live_sounds) {
        ALLEGRO_SAMPLE_INSTANCE* i = c->live_instance();
        if (!i || c->file_name != file) continue;
        const bool playing = al_get_sample_instance_playing(i);
        const unsigned position = al_get_sample_instance_position(i);
        const ALLEGRO_PLAYMODE mode = al_get_sample_instance_playmode(i);
        set_sample_keeping_settings(i, cut);
        if (playing && (position < frames || mode == ALLEGRO_PLAYMODE_LOOP)) {
            al_set_sample_instance_position(i, position < frames ? position : 0);
            al_set_sample_instance_playing(i, true);
        }
    }
    cached->second = cut;
    al_destroy_sample(old);
}

bool sound::drop_cached(const std::string& file) {
    for (const sound* s : live_sounds)
        if (s->file_name == file && s->live_instance()) return false;
    // The decoding still to come writes into the sample's own buffer: it goes first.
    filling.erase(file);
    partial_files.erase(file);
    auto cached = samples.find(file);
    if (cached == samples.end()) return true;
    al_destroy_sample(cached->second);
    samples.erase(cached);
    return true;
}

void sound::finish_filling(const std::string& file) {
    auto it = filling.find(file);
    if (it == filling.end()) return;
    filling_file& f = it->second;
    const audio_decoder::sink keep = [&f](const double* samples, int n) {
        return f.append(samples, n);
    };
    while (f.filled < f.capacity && f.decoder->decode(static_cast<long long>(sample_rate), keep)) {
    }
    const size_t filled = f.filled, capacity = f.capacity;
    filling.erase(it);
    if (filled + fill_short_by * sample_rate < capacity) fit_sample(file, filled);
}

bool sound::get_paused() const {
    return paused;
}

bool sound::get_active() const {
    return active;
}

void sound::preload(const std::vector<std::string>& sounds) {
    // Preloading is paying the decoding ahead of time: whole files, none left for later.
    for (const std::string& name : sounds)
        load_file(name, default_mixer, false);
}

double sound::dB2lin(double dB) {
    return sound_units::dB2lin(dB);
}

double sound::pan(double doubleval) {
    return sound_units::pan_curve(doubleval);
}

void sound::log(const std::string&) {}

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
