// Decoding speed and memory: decode_audio_file against the ffmpeg command line on the same
// five-minute files, and the decoder's peak memory against the size of what it returns.
//
//   bench_decode [seconds]     (default 300; the files are made with ffmpeg in a scratch folder)
// In the suite: 5
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support.h"
#include "corelib/audio_file/avformat.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool sh(const std::string& command) {
    return std::system(("timeout 600 " + command + " >/dev/null 2>&1").c_str()) == 0;
}

struct decode_run {
    double seconds = 0;
    long frames = 0;
    int channels = 0;
};

decode_run decode_once(const std::string& path) {
    decode_run r;
    double* data = nullptr;
    int size = 0;
    const double start = now();
    if (decode_audio_file(path.c_str(), &data, &size, &r.channels) != 0) return r;
    r.seconds = now() - start;
    r.frames = size;
    std::free(data);
    return r;
}

// The command line's wall time, the output thrown away as fast as it is written.
double cli_once(const std::string& path) {
    const double start = now();
    if (!sh("ffmpeg -nostdin -v error -i '" + path +
            "' -map 0:a:0 -f f64le -ar 44100 -y /dev/null"))
        return -1;
    return now() - start;
}

// Peak resident memory the decoder adds, measured in a child of its own, the high-water mark
// reset just before the call.
long peak_extra_kb(const std::string& path) {
    return bench::in_child(
        [&] {
            const bench::memory_mark mark;
            double* data = nullptr;
            int size = 0, channels = 0;
            decode_audio_file(path.c_str(), &data, &size, &channels);
            const long extra = mark.peak_kb();
            std::free(data);
            return extra;
        },
        -1L);
}

struct format {
    const char* name;
    const char* file;
    const char* encode; // ffmpeg output options
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    const bench::scratch_folder scratch("gloam-bench-decode");
    if (scratch.path().empty()) return 1;
    const std::string& dir = scratch.path();
    const std::string source = bench::music_like_source(seconds);
    const format formats[] = {
        {"Ogg Opus 48 kHz", "music.opus", "-c:a libopus -b:a 128k"},
        {"Ogg Vorbis 44.1 kHz", "music.ogg", "-ar 44100 -c:a libvorbis"},
        {"MP3 44.1 kHz", "music.mp3", "-ar 44100 -c:a libmp3lame -b:a 192k"},
        {"FLAC 44.1 kHz", "music.flac", "-ar 44100 -c:a flac"},
        {"WAV 48 kHz", "music.wav", "-c:a pcm_s16le"},
    };
    constexpr int runs = 3;

    std::printf("decode_audio_file against `ffmpeg -f f64le -ar 44100 -y /dev/null`, %d s stereo "
                "files, best of %d runs\n\n",
                seconds, runs);
    std::printf("%-20s %10s %10s %8s %11s %11s %8s\n", "file", "decoder s", "ffmpeg s", "speed",
                "decoded MB", "peak MB", "peak/out");
    for (const format& f : formats) {
        const std::string path = dir + "/" + f.file;
        if (!bench::make_file(source, f.encode, path)) {
            std::printf("%-20s could not be made\n", f.name);
            continue;
        }
        double best_decoder = 1e9, best_cli = 1e9;
        decode_run r;
        for (int i = 0; i < runs; ++i) {
            r = decode_once(path);
            if (r.frames > 0 && r.seconds < best_decoder) best_decoder = r.seconds;
            const double c = cli_once(path);
            if (c > 0 && c < best_cli) best_cli = c;
        }
        const double out_mb = static_cast<double>(r.frames) * r.channels * 8 / 1e6;
        const double peak_mb = static_cast<double>(peak_extra_kb(path)) * 1024 / 1e6;
        std::printf("%-20s %10.3f %10.3f %7.2fx %11.1f %11.1f %8.2f\n", f.name, best_decoder,
                    best_cli, best_cli / best_decoder, out_mb, peak_mb, peak_mb / out_mb);
        std::fflush(stdout);
    }
    std::printf("\nspeed: the command line's time over the decoder's (above 1: the decoder is "
                "faster).\npeak: resident memory the decode added at its highest, "
                "against the %d-byte samples it returned.\n",
                static_cast<int>(sizeof(double)));
    return 0;
}
