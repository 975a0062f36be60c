// One OpenAL source placed around the single listener, with the class-wide device, context,
// listener, buffer cache and HRTF choice that every 3D sound shares.
#include "corelib/sound3d/sound3d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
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
    ALuint release() {
        const ALuint n = name_;
        name_ = 0;
        return n;
    }

  private:
    ALuint name_;
};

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
// The player's data set, set on every device as it opens; "" leaves it to OpenAL.
std::string preferred_hrtf;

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
        if (!preferred_hrtf.empty()) set_hrtf(true, preferred_hrtf);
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

    double* decoded = nullptr;
    int frames = 0;
    int channels = 0;
    if (decode_audio_file(filename.c_str(), &decoded, &frames, &channels) != 0) {
        log("Error!");
        return false;
    }
    std::unique_ptr<double, free_deleter> samples(decoded);

    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    if (alGetError() != AL_NO_ERROR) {
        log("Error generating buffers!");
        return false;
    }
    al_buffer buffer(name);

    const ALenum format = channels > 1 ? AL_FORMAT_STEREO_DOUBLE_EXT : AL_FORMAT_MONO_DOUBLE_EXT;
    // OpenAL takes the byte count as an int: longer files (about 50 stereo minutes) are refused
    // rather than handed over with a size that wrapped around.
    const long long bytes = static_cast<long long>(frames) * channels * sizeof(double);
    alGetError();
    if (bytes <= INT_MAX)
        alBufferData(buffer.get(), format, samples.get(), static_cast<ALsizei>(bytes), sample_rate);
    if (bytes > INT_MAX || alGetError() != AL_NO_ERROR) {
        log("Error loading buffer!");
        return false;
    }
    // OpenAL keeps its own copy of the samples.
    samples.reset();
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

void sound3d::prefer_hrtf(const std::string& hrtf_table) {
    const bool was_chosen = !preferred_hrtf.empty();
    preferred_hrtf = hrtf_table;
    if (!device || !context) return;
    if (!hrtf_table.empty()) {
        set_hrtf(true, hrtf_table);
    } else if (was_chosen || hrtf_attribute_count > 0) {
        // Back to OpenAL's own choice: the device reset without any HRTF request.
        hrtf_attribute_count = 0;
        const auto reset =
            reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device, "alcResetDeviceSOFT"));
        alcGetError(device);
        if (reset) reset(device, source_attributes(granted_sources).data());
        alcGetError(device);
    }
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
