// The 3D pool's update (moving every live sound) against the same moves made straight through
// OpenAL, for 10, 100 and 1000 live sources, with HRTF off and on; and how many of the sounds
// asked for really got a source and are playing.
//
//   tests/rig/with-services.sh out/bench_pool3d [rounds]   (default 2000 rounds of moves)
// In the suite: 20
#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "corelib/audio_file/avformat.h"
#include "corelib/sound3d/sound3d.h"
#include "corelib/sound3d/sound_pool3d.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int playing_sources() {
    // Every source of the context is named by a small integer; ask the first few thousand.
    int n = 0;
    for (ALuint s = 1; s < 8192; ++s) {
        if (!alIsSource(s)) continue;
        ALint state = AL_INITIAL;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) ++n;
    }
    return n;
}

struct result {
    int asked = 0;
    int got = 0;        // plays that got a source
    int playing = 0;    // sources OpenAL reports playing
    double ns_each = 0; // per move of one source
};

result pool_moves(const std::string& file, int n, int rounds) {
    result r;
    r.asked = n;
    sound_pool3d pool(n);
    std::vector<int> handles;
    for (int i = 0; i < n; ++i) {
        const int h = pool.play_sound(file, i % 20 - 10, 5, 0);
        if (h >= 0) handles.push_back(h);
    }
    r.got = static_cast<int>(handles.size());
    r.playing = playing_sources();
    const double start = now();
    for (int round = 0; round < rounds; ++round)
        for (int h : handles)
            pool.set_sound_position(h, round % 40 - 20, h % 17, 1);
    const double took = now() - start;
    if (!handles.empty()) r.ns_each = took * 1e9 / rounds / static_cast<double>(handles.size());
    return r;
}

result raw_moves(ALuint buffer, int n, int rounds) {
    result r;
    r.asked = n;
    std::vector<ALuint> sources;
    for (int i = 0; i < n; ++i) {
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSource3f(s, AL_POSITION, static_cast<float>(i % 20 - 10), 5, 0);
        alSourcePlay(s);
        sources.push_back(s);
    }
    r.got = static_cast<int>(sources.size());
    r.playing = playing_sources();
    const double start = now();
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < sources.size(); ++i)
            alSource3f(sources[i], AL_POSITION, static_cast<float>(round % 40 - 20),
                       static_cast<float>(i % 17), 1);
    const double took = now() - start;
    if (!sources.empty()) r.ns_each = took * 1e9 / rounds / static_cast<double>(sources.size());
    for (ALuint s : sources) {
        alSourceStop(s);
        alDeleteSources(1, &s);
    }
    return r;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
    char tmpl[] = "/tmp/gloam-bench-pool3d-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const std::string file = dir + "/tone.wav";
    if (std::system(
            ("sox -n -r 44100 -c 1 -b 16 '" + file + "' synth 60 sine 440 gain -30").c_str()) != 0)
        return 1;

    // One object keeps the device open for the whole run, so every pool shares it.
    sound3d keeper;
    double* samples = nullptr;
    int frames = 0, channels = 0;
    if (decode_audio_file(file.c_str(), &samples, &frames, &channels) != 0) return 1;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, 0x10012 /* mono double */, samples,
                 static_cast<ALsizei>(frames * sizeof(double)), sample_rate);
    std::free(samples);

    std::printf("\n3D pool update: set_sound_position on every live sound against alSource3f on "
                "as many sources, %d rounds\n\n",
                rounds);
    std::printf("%-5s %6s | %-28s | %-28s | %6s\n", "HRTF", "asked", "pool: got / playing / ns",
                "raw OpenAL: got / playing / ns", "ratio");
    for (bool hrtf : {false, true}) {
        sound3d::set_hrtf(hrtf, -1);
        for (int n : {10, 100, 1000}) {
            // The pool first: it asks the device for the sources it needs.
            const result pool = pool_moves(file, n, rounds);
            const result raw = raw_moves(buffer, n, rounds);
            std::printf("%-5s %6d | %6d %7d %11.1f | %6d %7d %11.1f | %6.2f\n", hrtf ? "on" : "off",
                        n, pool.got, pool.playing, pool.ns_each, raw.got, raw.playing, raw.ns_each,
                        raw.ns_each > 0 ? pool.ns_each / raw.ns_each : 0.0);
            std::fflush(stdout);
        }
    }
    std::printf("\ngot: plays given a source; playing: sources of the context that OpenAL "
                "reports playing.\nns: one source's move; ratio: pool over raw OpenAL.\n");
    alDeleteBuffers(1, &buffer);
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
    return 0;
}
