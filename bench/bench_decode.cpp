// Decoding speed and memory: decode_audio_file against the ffmpeg command line on the same
// five-minute files, and the decoder's peak memory against the size of what it returns.
//
//   bench_decode [seconds]     (default 300; the files are made with ffmpeg in a scratch folder)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "corelib/audio_file/avformat.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool sh(const std::string& command) {
    return std::system(("timeout 600 " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// A figure from /proc/self/status, in kB.
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = -1;
    while (in >> key) {
        if (key == field) {
            in >> value;
            break;
        }
        in.ignore(4096, '\n');
    }
    return value;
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

// Peak resident memory the decoder adds, measured in a child of its own so that nothing else
// this program allocated counts: the high-water mark is reset just before the call.
long peak_extra_kb(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = status_kb("VmRSS:");
        double* data = nullptr;
        int size = 0, channels = 0;
        decode_audio_file(path.c_str(), &data, &size, &channels);
        const long extra = status_kb("VmHWM:") - base;
        std::free(data);
        if (write(fds[1], &extra, sizeof extra) != static_cast<ssize_t>(sizeof extra)) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    long extra = -1;
    if (read(fds[0], &extra, sizeof extra) != static_cast<ssize_t>(sizeof extra)) extra = -1;
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return extra;
}

struct format {
    const char* name;
    const char* file;
    const char* encode; // ffmpeg output options
};

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    char tmpl[] = "/tmp/gloam-bench-decode-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string dir = tmpl;

    // Music-like content: two tones and some noise, stereo, at the rates files usually come in.
    const std::string source = "-f lavfi -i sine=f=220:sample_rate=48000 -f lavfi -i "
                               "anoisesrc=a=0.05:sample_rate=48000 -filter_complex "
                               "[0][1]amix=inputs=2,aformat=channel_layouts=stereo -t " +
                               std::to_string(seconds);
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
        if (!sh("ffmpeg -nostdin -v error -y " + source + " " + f.encode + " '" + path + "'")) {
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
    sh("rm -rf '" + dir + "'");
    return 0;
}
