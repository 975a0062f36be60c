// How long a damaged or lying sound file takes to be refused (or read for what it holds), through
// the decoder and through the 2D sound's load, beside the valid 1 s FLAC they are made from.
//
//   tests/rig/with-services.sh out/bench_refuse [runs]
//                           (default 20; the files are made with sox in a scratch folder)
// In the suite: 2
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/audio_file/avformat.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string le(uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// 44 bytes of header and 23 of samples, claiming any rate and channel count.
std::string wav(uint32_t rate, uint16_t channels) {
    const std::string data = std::string(22, '\x40') + '\0';
    return "RIFF" + le(36 + data.size(), 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) +
           le(channels, 2) + le(rate, 4) + le(rate * 2u * channels, 4) + le(2u * channels, 2) +
           le(16, 2) + "data" + le(data.size(), 4) + data;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    // Samples need the audio add-on (and so a sound server or card).
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit) || !al_install_audio()) {
        std::fprintf(stderr, "no audio: run under tests/rig/with-services.sh\n");
        return 1;
    }
    char tmpl[] = "/tmp/gloam-bench-refuse-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;
    const std::string good = dir + "/good.flac";
    if (std::system(
            ("sox -n -r 44100 -c 1 -b 16 '" + good + "' synth 1 sine 440 2>/dev/null").c_str()) !=
        0) {
        std::fprintf(stderr, "sox could not make the FLAC\n");
        return 1;
    }
    const std::string flac = read_all(good);
    // STREAMINFO: byte 20 (0-based) holds channels - 1 in bits 3..1; the 36-bit sample count
    // ends in bytes 21-25.
    std::string channels = flac;
    channels[20] = static_cast<char>((channels[20] & 0xf1) | 0x0e);
    std::string length = flac;
    length[21] = static_cast<char>(length[21] | 0x0f);
    for (int i = 22; i < 26; ++i)
        length[i] = '\xff';

    struct item {
        const char* what;
        std::string name;
        std::string bytes;
    };
    const std::vector<item> items = {
        {"valid 1 s FLAC (anchor)", "good.flac", flac},
        {"FLAC claiming 8 channels", "channels.flac", channels},
        {"FLAC claiming 2^36 samples", "length.flac", length},
        {"FLAC cut after its header", "header.flac", flac.substr(0, 42)},
        {"67-byte WAV claiming 1.58 GHz", "ghz.wav", wav(1580000000u, 1)},
        {"67-byte WAV claiming 1 Hz", "one_hz.wav", wav(1, 1)},
        {"67-byte WAV claiming 1000 channels", "channels.wav", wav(44100, 1000)},
    };
    std::printf("%-36s %14s %14s  %s\n", "file", "decoder (ms)", "2D load (ms)", "result");
    for (const item& it : items) {
        const std::string path = dir + "/" + it.name;
        if (it.name != "good.flac") write_all(path, it.bytes);
        int result = 0;
        int frames = 0;
        const double t0 = now();
        for (int r = 0; r < runs; ++r) {
            double* data = nullptr;
            int size = 0, ch = 0;
            result = decode_audio_file(path.c_str(), &data, &size, &ch, false);
            frames = result == 0 ? size : 0;
            std::free(data);
        }
        const double t1 = now();
        bool loaded = false;
        for (int r = 0; r < runs; ++r) {
            ALLEGRO_SAMPLE* s = load_sample_file(path);
            loaded = s != nullptr;
            if (s) al_destroy_sample(s);
        }
        const double t2 = now();
        std::printf(
            "%-36s %14.3f %14.3f  %s\n", it.what, (t1 - t0) / runs * 1000, (t2 - t1) / runs * 1000,
            result != 0
                ? "refused"
                : (std::to_string(frames) + " frames" + (loaded ? ", loads" : ", 2D load refused"))
                      .c_str());
        std::remove(path.c_str());
    }
    std::remove(good.c_str());
    rmdir(dir.c_str());
    std::printf("mean of %d runs each\n", runs);
    return 0;
}
