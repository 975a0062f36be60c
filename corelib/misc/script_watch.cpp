// A stop for runaway script code, for the JIT's compiled traces as for the interpreter.
//
// LuaJIT's count hook is never called inside a compiled trace, so a hook alone cannot stop
// `while true do end` once it is compiled. Its profiler can: started in line mode, every trace
// compiled afterwards checks the profiler's flag whenever the source line changes and leaves the
// trace when a tick of the profiler's timer (SIGPROF, every interval of CPU time) has set it; the
// profiler's callback then runs in the interpreter. The callback may not raise errors and its
// changes of the hook mask are undone when it returns, so a count hook is kept installed for
// the whole call with a count too large to matter, and the callback only brings its count down
// to one: the hook runs at the very next instruction and makes the checks.
#include "corelib/misc/script_watch.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <luajit.h>

namespace script_watch {

namespace {

// Interpreted instructions between two looks when no tick comes (an idle process ticks rarely).
constexpr int idle_count = 1 << 20;
// CPU milliseconds between two ticks of the profiler.
constexpr const char* profiler_mode = "li100";

int depth = 0;
int resting_depth = 0;
bool tripped = false;
std::string why;
double last_rest = 0;
lua_Hook saved_hook = nullptr;
int saved_mask = 0;
int saved_count = 0;

double now() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// "5" for whole seconds, "0.25" otherwise.
std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

size_t memory_in_use(lua_State* L) {
    return static_cast<size_t>(lua_gc(L, LUA_GCCOUNT, 0)) * 1024 +
           static_cast<size_t>(lua_gc(L, LUA_GCCOUNTB, 0));
}

// "file:line: " of the script code that was running, or "".
std::string where(lua_State* L) {
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline > 0)
            return std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
    }
    return std::string();
}

void trip(lua_State* L, const char* reason) {
    tripped = true;
    why = where(L) + reason;
}

void watch_hook(lua_State* L, lua_Debug*) {
    if (depth == 0) return;
    if (!tripped) {
        if (resting_depth == 0 && now() - last_rest > rest_limit_seconds()) {
            trip(L, ("the script was stopped: it ran " + seconds_text(rest_limit_seconds()) +
                     " seconds without a rest")
                        .c_str());
        } else if (memory_in_use(L) > memory_limit_bytes) {
            // Only what is still reachable counts, not garbage waiting for the collector.
            lua_gc(L, LUA_GCCOLLECT, 0);
            if (memory_in_use(L) > memory_limit_bytes)
                trip(L, ("the script was stopped: its memory passed " +
                         std::to_string(memory_limit_bytes >> 20) + " MB")
                            .c_str());
        }
    }
    if (!tripped) {
        lua_sethook(L, watch_hook, LUA_MASKCOUNT, idle_count);
        return;
    }
    // Raised again at every instruction until the guarded call returns, whatever catches it.
    lua_sethook(L, watch_hook, LUA_MASKCOUNT, 1);
    lua_pushstring(L, why.c_str());
    lua_error(L);
}

void tick(void*, lua_State* L, int, int) {
    if (depth > 0) lua_sethook(L, watch_hook, LUA_MASKCOUNT, 1);
}

} // namespace

double rest_limit_seconds() {
    static const double limit = [] {
        const char* text = std::getenv("GLOAM_MANOR_REST_LIMIT");
        if (!text || !*text) return default_rest_limit_seconds;
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (*end != '\0' || !std::isfinite(v) || v < 0.05 || v > 60)
            return default_rest_limit_seconds;
        return v;
    }();
    return limit;
}

resting::resting() {
    ++resting_depth;
}

resting::~resting() {
    --resting_depth;
    last_rest = now();
}

int guarded_call(lua_State* L) {
    luaL_checkany(L, 1);
    if (depth == 0) {
        saved_hook = lua_gethook(L);
        saved_mask = lua_gethookmask(L);
        saved_count = lua_gethookcount(L);
        tripped = false;
        why.clear();
        last_rest = now();
        lua_sethook(L, watch_hook, LUA_MASKCOUNT, idle_count);
        luaJIT_profile_start(L, profiler_mode, tick, nullptr);
    }
    ++depth;
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    --depth;
    const bool stopped = tripped;
    if (depth == 0) {
        luaJIT_profile_stop(L);
        lua_sethook(L, saved_hook, saved_mask, saved_count);
        tripped = false;
    }
    if (stopped) {
        lua_settop(L, 0);
        lua_pushboolean(L, 0);
        lua_pushstring(L, why.c_str());
        return 2;
    }
    if (status != 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    lua_insert(L, 1);
    return lua_gettop(L);
}

} // namespace script_watch
