// Start-up cost: from nothing to the start chunk running (interpreter, tqx, log), as main does it.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "corelib/misc/error_log.h"
#include "lua_engine.h"
#include "tqx_namespace.h"

static void StartupToStartChunk(benchmark::State& state) {
    char tmpl[] = "/tmp/gloam-bench-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) {
        state.SkipWithError("no scratch directory");
        return;
    }
    std::vector<std::string> args = {"gloam-manor"};
    for (auto _ : state) {
        LuaEngine* engine = new LuaEngine();
        key_codes keys;
        fill_key_codes(keys);
        register_tqx(engine->L(), args, keys);
        log_open("errors.log");
        // The start chunk's own first step: reaching an embedded module.
        engine->ExecuteString("require('dkjson')");
        state.PauseTiming();
        delete engine;
        log_close();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToStartChunk)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
