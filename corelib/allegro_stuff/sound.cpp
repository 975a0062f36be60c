// One playable copy of an audio file on the 2D mixer. The graph it plays through is in
// sound_graph.cpp, the decoding of its files in sound_decoding.cpp.
#include "corelib/allegro_stuff/sound.h"

#include <cmath>

#include <allegro5/allegro.h>

#include "corelib/allegro_stuff/sound_parts.h"
#include "corelib/allegro_stuff/sound_units.h"
#include "corelib/platform/platform_system.h"

using sound_parts::default_mixer;
using sound_parts::live_sounds;
using sound_parts::sounds_mixer;

void sound::instance_deleter::operator()(ALLEGRO_SAMPLE_INSTANCE* p) const {
    al_destroy_sample_instance(p);
}

sound::sound()
    : looping(false), panval(0), gainval(0), pitchval(100), paused(false), active(false) {
    // A graph left from before an audio shutdown is gone; drop it before audio comes back.
    audio_usable();
    sound_parts::install_audio();
    ++sounds;
    live_sounds.insert(this);
    if (audio_usable()) ensure_graph();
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

// Every use of an instance first starts the plays that wait for the rest of their file: any
// sound activity after such a play (or the next idle moment) is the time to finish it.
ALLEGRO_SAMPLE_INSTANCE* sound::instance() const {
    finish_pending_starts();
    fill_ahead();
    return live_instance();
}

ALLEGRO_SAMPLE_INSTANCE* sound::live_instance() const {
    if (!si || si_epoch != graph_epoch || !audio_ready()) return nullptr;
    return si.get();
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
    if (!ensure_graph()) return false;

    ALLEGRO_MIXER* m = nullptr;
    auto found = mixers.find(name);
    if (found != mixers.end())
        m = found->second;
    else if (!(m = make_mixer(name)))
        return false;
    // A sound on "default" is heard through the game sounds' level.
    if (name == default_mixer) {
        auto level = mixers.find(sounds_mixer);
        if (level != mixers.end())
            m = level->second;
        else if (ALLEGRO_MIXER* made = make_mixer(sounds_mixer))
            m = made;
    }

    ALLEGRO_SAMPLE* sample = cached_sample(file, defer);
    if (!sample) {
        log("Could not load file " + file + "!\n");
        return false;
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
    if (sound_parts::decoded_in_part(file_name)) {
        // Started as soon as the whole file is decoded, from its start.
        start_pending = true;
        sound_parts::pending_starts = true;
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
    if (started && sound_parts::still_filling(file_name)) fill_ahead(true);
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
