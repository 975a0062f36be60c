// Peak memory of loading a long file for the 2D mixer and for OpenAL, against the samples that
// stay loaded: 16-bit for the 2D path, OpenAL's own copy of the doubles for 3D sound.
//
//   tests/rig/with-services.sh out/bench_load_memory [seconds]   (default 600)
// In the suite: 10
//
// The files (stereo Ogg Opus at 48 kHz and FLAC at 44.1 kHz) are made with ffmpeg in a scratch
// folder. Each load runs in a child of its own, its high-water mark reset just before the call.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

#include "bench/support.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/platform/platform_system.h"
#include "corelib/sound3d/sound3d.h"

namespace {

struct figures {
    long peak_kb = -1;  // resident memory added at the highest point of the load
    long kept_kb = -1;  // the samples that stay loaded
    long after_kb = -1; // resident memory added once the load has returned
};

// Runs load() in a child of its own after setup() (its audio); load returns the kept bytes
// (negative on failure).
template <typename S, typename F> figures load_in_child(S setup, F load) {
    return bench::in_child(
        [&] {
            figures r;
            if (!setup()) return r;
            const bench::memory_mark mark;
            const long long kept = load();
            r.peak_kb = mark.peak_kb();
            r.after_kb = mark.now_kb();
            r.kept_kb = kept < 0 ? -1 : static_cast<long>(kept / 1024);
            return r;
        },
        figures{});
}

void row(const char* what, const figures& f) {
    if (f.kept_kb <= 0) {
        std::printf("%-28s failed\n", what);
        return;
    }
    std::printf("%-28s %10.1f %10.1f %10.1f %8.2f\n", what, f.kept_kb / 1024.0, f.peak_kb / 1024.0,
                f.after_kb / 1024.0, static_cast<double>(f.peak_kb) / f.kept_kb);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const bench::scratch_folder scratch("gloam-bench-load");
    if (scratch.path().empty()) return 1;
    const std::string& dir = scratch.path();
    const std::string source = bench::music_like_source(seconds);
    struct {
        const char* name;
        const char* file;
        const char* encode;
    } formats[] = {
        {"Ogg Opus 48 kHz", "long.opus", "-c:a libopus -b:a 128k"},
        {"FLAC 44.1 kHz", "long.flac", "-ar 44100 -c:a flac"},
    };

    std::printf("Loading a %d s stereo file; MB of resident memory (goal: peak at most about "
                "1.5x kept)\n\n",
                seconds);
    std::printf("%-28s %10s %10s %10s %8s\n", "load", "kept MB", "peak MB", "after MB",
                "peak/kept");
    for (const auto& f : formats) {
        const std::string path = dir + "/" + f.file;
        if (!bench::make_file(source, f.encode, path)) {
            std::printf("%-28s could not be made\n", f.name);
            continue;
        }
        const auto allegro = [] {
            return al_install_system(ALLEGRO_VERSION_INT, nullptr) && install_audio_subsystem();
        };
        const figures two_d = load_in_child(allegro, [&]() -> long long {
            ALLEGRO_SAMPLE* s = load_sample_file(path);
            if (!s) return -1;
            return static_cast<long long>(al_get_sample_length(s)) *
                   al_get_channel_count(al_get_sample_channels(s)) * 2;
        });
        row((std::string(f.name) + ", 2D").c_str(), two_d);
        // OpenAL keeps the doubles: four times the 16-bit figure for the same frames.
        const long long kept_3d = two_d.kept_kb > 0 ? two_d.kept_kb * 1024LL * 4 : -1;
        // The device and context are opened before the measurement, by a first object.
        std::unique_ptr<sound3d> holder;
        const auto openal = [&holder] {
            holder.reset(new sound3d);
            return true;
        };
        const figures three_d = load_in_child(openal, [&]() -> long long {
            sound3d s;
            return s.load(path) ? kept_3d : -1;
        });
        row((std::string(f.name) + ", 3D").c_str(), three_d);
        std::fflush(stdout);
    }
    std::printf("\nkept: 16-bit samples for the 2D mixer; for 3D the doubles OpenAL copies into "
                "its buffer.\npeak: resident memory the load added at its highest; after: what "
                "it left.\n");
    return 0;
}
