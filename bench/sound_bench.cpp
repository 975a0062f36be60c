// Figures for the 2D sound engine: a listener update over 100 live positioned slots, a play of
// an already-cached file, and what 100 cached one-second stereo files cost in memory against
// their decoded size. Needs a sound server: tests/rig/with-services.sh out-sound/sound_bench
// In the suite:
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <allegro5/allegro_audio.h>

#include "bench/support.h"
#include "corelib/allegro_stuff/sound.h"
#include "corelib/allegro_stuff/sound_pool.h"

namespace {

using clock_type = std::chrono::steady_clock;

double micros_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::micro>(clock_type::now() - t0).count();
}

// The command goes through the shell, so a string may chain steps with &&; only exit status 0
// counts as success.
bool run(const std::string& cmd) {
    return std::system(cmd.c_str()) == 0;
}

} // namespace

int main() {
    // mkdtemp overwrites the X's in place, so the template has to be a writable array.
    char dir_template[] = "/tmp/sound_bench.XXXXXX";
    if (!mkdtemp(dir_template)) return 1;
    const std::string dir = dir_template;
    const std::string loop = dir + "/loop.wav";
    if (!run("sox -n -r 44100 -c 1 -b 16 " + loop + " synth 1 sine 440 gain -20")) return 1;

    // Loading one file first ends the run before anything is measured if sound cannot be set up.
    sound probe;
    if (!probe.load(loop, "default")) {
        std::fprintf(stderr, "no audio output: run under tests/rig/with-services.sh\n");
        return 1;
    }

    {
        sound_pool pool(100);
        // Spreads the slots over a grid: i % 20 - 10 runs from -10 to 9 and i / 10 from 0 to 9, so
        // i = 37 gives 7 and 3.
        for (int i = 0; i < 100; ++i)
            if (pool.play_2d(loop, 0, 0, 0, (i % 20) - 10, i / 10, true) < 0) return 1;
        const int rounds = 2000;
        // Started only once all slots are playing, so the cost of the plays stays out of the
        // figure.
        const auto t0 = clock_type::now();
        // All three arguments change from one round to the next, so no call repeats the one before
        // it; r = 10 gives 0, 0 and 30.
        for (int r = 0; r < rounds; ++r)
            pool.update_listener_2d(r % 7 - 3, r % 5, (r * 3) % 360);
        std::printf("update_listener_2d, 100 live positioned slots: %.1f us per call (%d calls)\n",
                    micros_since(t0) / rounds, rounds);
        int live = 0;
        for (int i = 0; i < 100; ++i)
            live += pool.sound_is_playing(i);
        std::printf("  slots still playing afterwards: %d\n", live);
    }

    {
        sound_pool pool(100);
        const int plays = 2000;
        double spent = 0;
        for (int n = 0; n < plays; ++n) {
            // The clock is read around each play alone and the times are summed, which leaves
            // destroy_sound out of the average.
            const auto t0 = clock_type::now();
            const int h = pool.play_2d(loop, 0, 0, 0, 3, 4, false);
            spent += micros_since(t0);
            if (h < 0) return 1;
            // Keeps at most one play live at a time, so 2000 plays fit in a pool made for 100.
            pool.destroy_sound(h);
        }
        std::printf("play_2d of a cached file: %.1f us per play (%d plays)\n", spent / plays,
                    plays);
    }

    {
        std::vector<std::string> names;
        for (int i = 0; i < 100; ++i) {
            const std::string wav = dir + "/s" + std::to_string(i) + ".wav";
            const std::string opus = dir + "/s" + std::to_string(i) + ".opus";
            // Each file gets its own pitch, 200 to 1190 Hz, so no two hold the same audio.
            if (!run("sox -n -r 44100 -c 2 -b 16 " + wav + " synth 1 sine " +
                     std::to_string(200 + 10 * i) + " gain -20 && ffmpeg -loglevel error -y -i " +
                     wav + " -c:a libopus " + opus))
                return 1;
            names.push_back(opus);
        }
        // Taken after the files are made, so the difference covers the preload alone.
        const long before = bench::status_kb("VmRSS:");
        const auto t0 = clock_type::now();
        sound holder;
        holder.preload(names);
        const double load_ms = micros_since(t0) / 1000;
        const long after = bench::status_kb("VmRSS:");
        double decoded = 0;
        for (const std::string& name : names) {
            ALLEGRO_SAMPLE* s = sound::samples.at(name);
            // Frames times channels times bytes per sample: 48000 stereo frames of 2 bytes come to
            // 192000 bytes, and a hundred such files to 18.3 MiB.
            decoded += double(al_get_sample_length(s)) *
                       al_get_channel_count(al_get_sample_channels(s)) *
                       al_get_audio_depth_size(al_get_sample_depth(s));
        }
        // The rate and sample size printed are those of the first file only.
        ALLEGRO_SAMPLE* first = sound::samples.at(names.front());
        std::printf(
            "100 cached one-second stereo Ogg Opus files: resident memory +%.1f MiB, decoded "
            "size %.1f MiB (%u Hz, %zu-byte samples), preload %.0f ms\n",
            (after - before) / 1024.0, decoded / (1024 * 1024), al_get_sample_frequency(first),
            al_get_audio_depth_size(al_get_sample_depth(first)), load_ms);
    }
    run("rm -rf " + dir);
    return 0;
}
