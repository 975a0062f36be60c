// One OpenAL source placed around the single listener, with the class-wide device, context,
// listener, buffer cache and HRTF choice that every 3D sound shares.
#include "corelib/sound3d/sound3d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <AL/alext.h>

#include "corelib/audio_file/avformat.h"

ALCdevice* sound3d::device = nullptr;
ALCcontext* sound3d::context = nullptr;
int sound3d::sounds = 0;
std::map<std::string, ALuint> sound3d::buffers;

namespace {

struct free_deleter {
    void operator()(double* p) const { std::free(p); }
};

// A buffer name that is deleted again unless it is handed on to the cache.
class al_buffer {
  public:
    explicit al_buffer(ALuint name) : name_(name) {}
    ~al_buffer() {
        if (name_) alDeleteBuffers(1, &name_);
    }
    al_buffer(const al_buffer&) = delete;
    al_buffer& operator=(const al_buffer&) = delete;
    ALuint get() const { return name_; }
    // Holds `name` instead, deleting the buffer held until now if it is another.
    void reset(ALuint name) {
        if (name_ && name_ != name) alDeleteBuffers(1, &name_);
        name_ = name;
    }
    ALuint release() {
        const ALuint n = name_;
        name_ = 0;
        return n;
    }

  private:
    ALuint name_;
};

// OpenAL Soft's buffer mapping (AL_SOFTX_map_buffer in 1.19, AL_SOFT_map_buffer later): the
// samples are decoded straight into the library's own storage, so a long file is held once while
// it loads rather than once by the decoder and again by OpenAL.
constexpr unsigned map_read_bit = 0x1;
constexpr unsigned map_write_bit = 0x2;
using buffer_storage_fn = void (*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei, unsigned);
using map_buffer_fn = void* (*)(ALuint, ALsizei, ALsizei, unsigned);
using unmap_buffer_fn = void (*)(ALuint);

struct buffer_mapping {
    buffer_storage_fn storage = nullptr;
    map_buffer_fn map = nullptr;
    unmap_buffer_fn unmap = nullptr;

    // The functions of the current context, or none where it cannot map.
    static buffer_mapping find() {
        buffer_mapping m;
        if (!alIsExtensionPresent("AL_SOFTX_map_buffer") &&
            !alIsExtensionPresent("AL_SOFT_map_buffer"))
            return m;
        m.storage = reinterpret_cast<buffer_storage_fn>(alGetProcAddress("alBufferStorageSOFT"));
        m.map = reinterpret_cast<map_buffer_fn>(alGetProcAddress("alMapBufferSOFT"));
        m.unmap = reinterpret_cast<unmap_buffer_fn>(alGetProcAddress("alUnmapBufferSOFT"));
        if (!m.storage || !m.map || !m.unmap) m = buffer_mapping();
        return m;
    }
    explicit operator bool() const { return storage != nullptr; }

    // Storage for `frames` frames in `name`, mapped for writing (and reading, for a copy into a
    // buffer of the exact length); null on any refusal, with the error cleared.
    double* make(ALuint name, ALenum format, long long frames, int channels) const {
        const long long bytes = frames * channels * static_cast<long long>(sizeof(double));
        if (bytes <= 0 || bytes > INT_MAX) return nullptr;
        alGetError();
        storage(name, format, nullptr, static_cast<ALsizei>(bytes), sample_rate,
                map_read_bit | map_write_bit);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        void* at = map(name, 0, static_cast<ALsizei>(bytes), map_read_bit | map_write_bit);
        if (alGetError() != AL_NO_ERROR || !at) return nullptr;
        return static_cast<double*>(at);
    }
};

ALenum double_format(int channels) {
    return channels > 1 ? AL_FORMAT_STEREO_DOUBLE_EXT : AL_FORMAT_MONO_DOUBLE_EXT;
}

// Decodes the file into OpenAL storage sized from the container's stated length. Returns the
// buffer holding the samples (`first`, or a new one of the exact length when the stated length
// was off), 0 when this way is not open to the file (nothing said: the caller decodes the
// ordinary way), or -1 after a failure that was reported on standard error.
long long load_mapped(const char* path, ALuint first, const buffer_mapping& mapping) {
    audio_decoder decoder;
    int channels = 0;
    if (decoder.open(path, false, &channels) != 0) return 0;
    const long long stated = decoder.stated_frames();
    const ALenum format = double_format(channels);
    double* into = mapping.make(first, format, stated, channels);
    if (!into) return 0;

    const size_t width = static_cast<size_t>(channels);
    long long filled = 0;
    // Frames beyond the stated length; the decoder's estimate is within a few frames.
    std::vector<double> beyond;
    bool no_room = false;
    const audio_decoder::sink keep = [&](const double* samples, int frames) {
        const long long fit = std::min<long long>(frames, stated - filled);
        std::memcpy(into + filled * width, samples,
                    static_cast<size_t>(fit) * width * sizeof(double));
        filled += fit;
        if (fit < frames) {
            try {
                beyond.insert(beyond.end(), samples + fit * width, samples + frames * width);
            } catch (const std::bad_alloc&) {
                no_room = true;
                return false;
            }
        }
        return true;
    };
    decoder.decode(0, keep);
    const long long extra = static_cast<long long>(beyond.size() / width);
    if (decoder.out_of_memory() || no_room) {
        mapping.unmap(first);
        std::fprintf(stderr, "Not enough memory to decode file '%s'\n", path);
        return -1;
    }
    if (filled == stated && extra == 0) {
        mapping.unmap(first);
        return first;
    }
    // The stated length was off: the samples move to a buffer of the length decoded.
    const long long total = filled + extra;
    ALuint exact = 0;
    alGetError();
    alGenBuffers(1, &exact);
    double* to =
        alGetError() == AL_NO_ERROR ? mapping.make(exact, format, total, channels) : nullptr;
    if (to) {
        std::memcpy(to, into, static_cast<size_t>(filled) * width * sizeof(double));
        if (extra) std::memcpy(to + filled * width, beyond.data(), beyond.size() * sizeof(double));
        mapping.unmap(exact);
    }
    mapping.unmap(first);
    if (to) return exact;
    if (exact) alDeleteBuffers(1, &exact);
    // An empty or tiny file (no storage of length 0 can be mapped) is loaded the ordinary way.
    return 0;
}

// OpenAL Soft's own default is 255 mono and 1 stereo source per device. We ask for at least as
// many as every pool alive may hold at once, plus room for sounds outside pools, each of them
// free to play a mono or a stereo file.
constexpr int least_sources = 256;
constexpr int spare_sources = 16;
int reserved_sources = 0;
// What the open context was granted (0 while closed).
int granted_sources = 0;
// The last HRTF request made on the open device: a reset that asks for more sources repeats it,
// since a reset leaves out whatever its attributes do not name.
ALCint hrtf_attributes[4];
int hrtf_attribute_count = 0;

int wanted_sources() {
    return std::max(least_sources, reserved_sources + spare_sources);
}

// Attributes asking for n sources, then the current HRTF request, ending in 0.
std::vector<ALCint> source_attributes(int n) {
    std::vector<ALCint> a = {ALC_MONO_SOURCES, n, ALC_STEREO_SOURCES, n};
    a.insert(a.end(), hrtf_attributes, hrtf_attributes + hrtf_attribute_count);
    a.push_back(0);
    return a;
}

} // namespace

namespace {
// The player's game-sounds level, as the listener's gain of every context made.
float listener_gain = 1.0f;
} // namespace

void set_listener_level(int percent) {
    listener_gain = static_cast<float>(percent < 0 ? 0 : percent > 100 ? 100 : percent) / 100.0f;
    if (!alcGetCurrentContext()) return;
    alListenerf(AL_GAIN, listener_gain);
    alGetError();
}

void sound3d::log(const char* text) {
    std::fputs(text, stdout);
    // Messages without a line break would otherwise wait in the buffer until the program ends.
    std::fflush(stdout);
}

void sound3d::close_shared() {
    for (auto& entry : buffers) {
        alGetError();
        alDeleteBuffers(1, &entry.second);
    }
    buffers.clear();
    granted_sources = 0;
    hrtf_attribute_count = 0;
    if (context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

sound3d::sound3d() {
    if (!device) {
        alcGetError(device);
        device = alcOpenDevice(nullptr);
        if (alcGetError(device) != ALC_NO_ERROR || !device) {
            log("error making device!");
            close_shared();
            return;
        }
    }
    if (!context) {
        alcGetError(device);
        const int wanted = wanted_sources();
        context = alcCreateContext(device, source_attributes(wanted).data());
        if (context) granted_sources = wanted;
        if (alcGetError(device) != ALC_NO_ERROR || !context) {
            log("error creating context!");
            // Nothing holds the device yet; it is opened afresh by the next object.
            if (sounds == 0) close_shared();
            return;
        }
        alcGetError(device);
        alcMakeContextCurrent(context);
        if (alcGetError(device) != ALC_NO_ERROR) {
            log("error making context current!");
            if (sounds == 0) close_shared();
            return;
        }
        alListenerf(AL_GAIN, listener_gain);
        alGetError();
    }
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        source = 0;
        log("error generating source!");
        if (sounds == 0) close_shared();
        return;
    }
    ++sounds;
    active = false;
}

sound3d::~sound3d() {
    if (!source) return;
    --sounds;
    stop();
    alGetError();
    alDeleteSources(1, &source);
    source = 0;
    if (sounds == 0) close_shared();
}

bool sound3d::load(const std::string& filename) {
    const auto cached = buffers.find(filename);
    if (cached != buffers.end()) {
        alGetError();
        alSourcei(source, AL_BUFFER, static_cast<ALint>(cached->second));
        if (alGetError() != AL_NO_ERROR) {
            log("error 2!");
            return false;
        }
        active = true;
        return true;
    }

    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) {
        log("Error generating buffers!");
        return false;
    }
    al_buffer buffer(name);

    const buffer_mapping mapping = buffer_mapping::find();
    const long long mapped = mapping ? load_mapped(filename.c_str(), buffer.get(), mapping) : 0;
    if (mapped < 0) {
        log("Error!");
        return false;
    }
    if (mapped > 0) buffer.reset(static_cast<ALuint>(mapped));
    if (mapped == 0) {
        double* decoded = nullptr;
        int frames = 0;
        int channels = 0;
        if (decode_audio_file(filename.c_str(), &decoded, &frames, &channels) != 0) {
            log("Error!");
            return false;
        }
        std::unique_ptr<double, free_deleter> samples(decoded);
        // OpenAL takes the byte count as an int: longer files (about 50 stereo minutes) are
        // refused rather than handed over with a size that wrapped around.
        const long long bytes = static_cast<long long>(frames) * channels * sizeof(double);
        alGetError();
        if (bytes <= INT_MAX)
            alBufferData(buffer.get(), double_format(channels), samples.get(),
                         static_cast<ALsizei>(bytes), sample_rate);
        if (bytes > INT_MAX || alGetError() != AL_NO_ERROR) {
            log("Error loading buffer!");
            return false;
        }
    }
    const ALuint stored = buffer.release();
    buffers[filename] = stored;

    alGetError();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(stored));
    if (alGetError() != AL_NO_ERROR) {
        log("Error attaching buffer to source!");
        return false;
    }
    active = true;
    return true;
}

bool sound3d::play() {
    if (!active) {
        log("not active!");
        return false;
    }
    alGetError();
    alSourcePlay(source);
    if (alGetError() != AL_NO_ERROR) {
        log("error!");
        return false;
    }
    return true;
}

bool sound3d::stop() {
    if (!active) return false;
    alGetError();
    alSourceStop(source);
    return alGetError() == AL_NO_ERROR;
}

bool sound3d::pause() {
    if (!active) return false;
    alGetError();
    alSourcePause(source);
    return alGetError() == AL_NO_ERROR;
}

bool sound3d::set_vector(ALenum param, float x, float y, float z) {
    if (!active) return false;
    alGetError();
    alSource3f(source, param, x, y, z);
    return alGetError() == AL_NO_ERROR;
}

bool sound3d::get_vector(ALenum param, float* x, float* y, float* z) {
    if (!active) return false;
    alGetError();
    alGetSource3f(source, param, x, y, z);
    return alGetError() == AL_NO_ERROR;
}

bool sound3d::set_coords(float x, float y, float z) {
    if (!active) {
        log("not active for coords!");
        return false;
    }
    return set_vector(AL_POSITION, x, y, z);
}

bool sound3d::move_to(float x, float y, float z) {
    if (!active) return false;
    alSource3f(source, AL_POSITION, x, y, z);
    return true;
}

bool sound3d::get_coords(float* x, float* y, float* z) {
    return get_vector(AL_POSITION, x, y, z);
}

bool sound3d::set_velocity(float x, float y, float z) {
    return set_vector(AL_VELOCITY, x, y, z);
}

bool sound3d::get_velocity(float* x, float* y, float* z) {
    return get_vector(AL_VELOCITY, x, y, z);
}

bool sound3d::set_direction(float x, float y, float z) {
    return set_vector(AL_DIRECTION, x, y, z);
}

bool sound3d::get_direction(float* x, float* y, float* z) {
    return get_vector(AL_DIRECTION, x, y, z);
}

bool sound3d::set_loops(bool looping) {
    if (!active) return false;
    alGetError();
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    return alGetError() == AL_NO_ERROR;
}

void sound3d::set_loops_noreturn(bool looping) {
    set_loops(looping);
}

bool sound3d::get_loops() const {
    if (!active) return false;
    alGetError();
    ALint looping = AL_FALSE;
    alGetSourcei(source, AL_LOOPING, &looping);
    return looping == AL_TRUE;
}

bool sound3d::source_state_is(ALint state) const {
    if (!active) return false;
    alGetError();
    ALint current = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &current);
    return current == state;
}

bool sound3d::get_playing() const {
    return source_state_is(AL_PLAYING);
}

bool sound3d::get_paused() const {
    return source_state_is(AL_PAUSED);
}

bool sound3d::is_active() const {
    return active;
}

bool sound3d::set_gain(float gain_db) {
    if (!active) return false;
    if (!(gain_db <= 0)) gain_db = 0; // NaN too
    if (gain_db < -100) gain_db = -100;
    alGetError();
    alSourcef(source, AL_GAIN, std::pow(10.0f, gain_db / 20));
    return alGetError() == AL_NO_ERROR;
}

double sound3d::get_length() const {
    if (!active) return 0;
    alGetError();
    ALint buffer = 0, size = 0, channels = 0, bits = 0, frequency = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    if (alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    const ALuint name = static_cast<ALuint>(buffer);
    alGetBufferi(name, AL_SIZE, &size);
    alGetBufferi(name, AL_CHANNELS, &channels);
    alGetBufferi(name, AL_BITS, &bits);
    alGetBufferi(name, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NO_ERROR || channels <= 0 || bits <= 0 || frequency <= 0) return 0;
    const double frames = static_cast<double>(size) / (channels * (bits / 8));
    return frames / frequency;
}

bool sound3d::set_listener_ori(float x, float y, float z, float up_x, float up_y, float up_z) {
    const ALfloat orientation[6] = {x, y, z, up_x, up_y, up_z};
    alGetError();
    alListenerfv(AL_ORIENTATION, orientation);
    return alGetError() == AL_NO_ERROR;
}

bool sound3d::set_listener_coords(float x, float y, float z) {
    alGetError();
    alListener3f(AL_POSITION, x, y, z);
    return alGetError() == AL_NO_ERROR;
}

bool sound3d::set_hrtf(bool hrtf, int hrtf_table) {
    if (!alcIsExtensionPresent(device, "ALC_SOFT_HRTF")) {
        log("Error, hrtf not present!\n");
        return false;
    }
    ALCint attributes[5];
    int n = 0;
    attributes[n++] = ALC_HRTF_SOFT;
    attributes[n++] = hrtf ? ALC_TRUE : ALC_FALSE;
    if (hrtf_table >= 0) {
        attributes[n++] = ALC_HRTF_ID_SOFT;
        attributes[n++] = hrtf_table;
    }
    attributes[n] = 0;

    alcGetError(device);
    const auto reset =
        reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
    // The reset keeps context, sources, buffers and listener: playing sounds switch at once.
    if (reset) reset(device, attributes);
    if (!reset || alcGetError(device) != ALC_NO_ERROR) {
        log("Error resetting device!\n");
        return false;
    }
    hrtf_attribute_count = n;
    std::copy(attributes, attributes + n, hrtf_attributes);
    return true;
}

bool sound3d::reserve_sources(int count) {
    if (count > 0) reserved_sources += std::min(count, INT_MAX / 2 - reserved_sources);
    const int wanted = wanted_sources();
    if (!device || !context || granted_sources >= wanted) return true;
    const auto reset =
        reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
    if (!reset) return false;
    // The reset keeps context, sources, buffers and listener; it only widens the limit.
    alcGetError(device);
    reset(device, source_attributes(wanted).data());
    if (alcGetError(device) != ALC_NO_ERROR) return false;
    granted_sources = wanted;
    return true;
}

void sound3d::release_sources(int count) {
    if (count > 0) reserved_sources -= std::min(count, reserved_sources);
}

bool sound3d::set_hrtf(bool hrtf, const std::string& hrtf_table) {
    // Every name contains the empty text: ask for HRTF on or off and let OpenAL pick the set.
    if (hrtf_table.empty()) return set_hrtf(hrtf, -1);

    const auto name_of =
        reinterpret_cast<LPALCGETSTRINGISOFT>(alcGetProcAddress(device, "alcGetStringiSOFT"));
    ALCint count = 0;
    alcGetIntegerv(device, ALC_NUM_HRTF_SPECIFIERS_SOFT, 1, &count);
    if (count <= 0 || !name_of) {
        log("0 hrtf tables!\n");
        return false;
    }
    int found = -1;
    for (ALCint i = 0; i < count; ++i) {
        const ALCchar* name = name_of(device, ALC_HRTF_SPECIFIER_SOFT, i);
        if (!name) continue;
        log(name);
        if (std::string(name).find(hrtf_table) != std::string::npos) found = i;
    }
    if (found < 0) {
        log("Couldn't find table!\n");
        return false;
    }
    return set_hrtf(hrtf, found);
}
