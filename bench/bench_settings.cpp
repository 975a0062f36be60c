// Reading the player's settings at start: parsing a full settings file, and the whole read of a
// data folder's file with the settings applied (no audio or speech running: what start-up pays
// before the window's sound and speech come up).
// In the suite: --benchmark_min_time=0.01
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "corelib/player/player_settings.h"
#include "corelib/player/settings_file.h"

namespace {

player_settings full() {
    player_settings s;
    s.music = 70;
    s.sounds = 90;
    s.speech_volume = 50;
    s.speech_rate = 40;
    s.speech_pitch = -10;
    s.voice = "en-us+f3";
    s.output_module = "espeak-ng";
    s.say_positions = s.jump_by_letter = s.remember_places = true;
    return s;
}

void BM_ParseSettings(benchmark::State& state) {
    const std::string text = settings_json(full());
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_settings(text));
}
BENCHMARK(BM_ParseSettings);

void BM_UseSettingsFolder(benchmark::State& state) {
    char dir[] = "/tmp/bench_settings.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(dir) + "/";
    const std::string path = folder + settings_file_name;
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(settings_json(full()).c_str(), f);
        std::fclose(f);
    }
    for (auto _ : state)
        use_settings_folder(folder);
    unlink(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_UseSettingsFolder)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
