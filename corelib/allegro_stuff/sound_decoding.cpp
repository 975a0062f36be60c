// Progressive decoding for the sound class: a file decoded once for every copy that plays it, a
// long one while it plays.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include <allegro5/allegro.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/allegro_stuff/sound_parts.h"
#include "corelib/audio_file/avformat.h"
#include "corelib/audio_file/frame_block.h"
#include "corelib/platform/platform_system.h"

using sound_parts::live_sounds;
using sound_parts::pending_starts;

namespace {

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

// Decoded by our own FFmpeg decoder, the one the 3D sounds use: it reads every format and depth
// they play, and a damaged file ends in a clean failure instead of inside a codec add-on. Each
// decoded block becomes 16-bit samples at once, so a long file never exists as doubles whole.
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

bool sound_parts::pending_starts = false;

bool sound_parts::decoded_in_part(const std::string& file) {
    return partial_files.count(file) != 0;
}

bool sound_parts::still_filling(const std::string& file) {
    return filling.count(file) != 0;
}

void sound_parts::forget_decoding() {
    filling.clear();
    partial_files.clear();
    pending_starts = false;
}

ALLEGRO_SAMPLE* load_sample_file(const std::string& file) {
    return load_sample_start(file, 0, nullptr);
}

ALLEGRO_SAMPLE* load_sample_start(const std::string& file, int max_frames, bool* cut) {
    if (cut) *cut = false;
    // Samples belong to the audio add-on, which must be up to make one.
    if (file.empty() || !audio_ready()) return nullptr;
    audio_decoder decoder;
    if (decoder.open(file.c_str(), false) != 0) return nullptr;
    return decode_sample(decoder, max_frames, cut);
}

// The file's cached sample, decoded now if it is not there yet. A deferred load may leave the
// rest of a long file for later; one that is not gets the whole file, however it was begun.
ALLEGRO_SAMPLE* sound::cached_sample(const std::string& file, bool defer) {
    if (samples.count(file)) {
        if (!defer) {
            finish_partial(file);
            finish_filling(file);
        }
        return samples[file];
    }
    bool cut = false;
    ALLEGRO_SAMPLE* sample =
        defer ? load_sample_deferred(file, &cut) : load_sample_start(file, 0, &cut);
    if (!sample) return nullptr;
    samples[file] = sample;
    if (cut) partial_files.insert(file);
    return sample;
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
