// A stop for runaway script code, for the JIT's compiled traces as for the interpreter, and the
// player's way out of it.
//
// LuaJIT's count hook is never called inside a compiled trace, so a hook alone cannot stop
// `while true do end` once it is compiled. Its profiler can: started in line mode, every trace
// compiled afterwards checks the profiler's flag whenever the source line changes and leaves the
// trace when a tick of the profiler's timer (SIGPROF, every interval of CPU time) has set it; the
// profiler's callback then runs in the interpreter. The callback may not raise errors and its
// changes of the hook mask are undone when it returns, so a count hook is kept installed for
// the whole call with a count too large to matter, and the callback only brings its count down
// to one: the hook runs at the very next instruction and makes the checks.
//
// A script may install hooks of its own with debug.sethook. The state has one hook, so the
// watch's hook is the only one ever installed: it also calls the script's hook function for the
// events the script asked for, and debug.sethook and debug.gethook only change and report what
// the script asked for. Removing "the" hook therefore leaves the watch in place.
//
// What no hook reaches (a long call into C, a finalizer, which LuaJIT runs with hooks off, a
// blocking read, a hook taken away through the FFI) is seen by a thread of the watch's own,
// which also watches for the player's Escape held down: a call that does not stop within a few
// seconds of being told to, or of passing the rest limit, ends the process (held_exit_status).
#include "corelib/misc/script_watch.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <allegro5/allegro.h>
#include <luajit.h>
#include <sys/types.h>
#include <unistd.h>

#include "corelib/misc/error_log.h"

namespace script_watch {

namespace {

// Interpreted instructions between two looks when no tick comes (an idle process ticks rarely).
constexpr int idle_count = 1 << 20;
// CPU milliseconds between two ticks of the profiler.
constexpr const char* profiler_mode = "li100";
// How often the watch's thread looks at the keyboard and the clock.
constexpr std::chrono::milliseconds thread_look{50};

// The guarded call's own state, used on the script's thread only.
int depth = 0;
lua_State* watched = nullptr;
bool tripped = false;
std::string why;
const char* stop_kind = "stopped";

// Shared with the watch's thread.
std::atomic<int> resting_depth{0};
std::atomic<double> last_rest{0};
std::atomic<bool> leave_asked{false};
// When the call was told to stop (tripped or left); 0 while it has not been.
std::atomic<double> stop_since{0};
std::atomic<bool> growth_refused{false};

// What the state holds, as its allocator counts it.
size_t held_bytes = 0;

// The script's own hook, as it asked for it: the function is in the registry under this key.
char user_hook_key;
int user_mask = 0;
int user_count = 0;
// Instructions counted towards the script's count hook, and the count the hook has now.
long long counted = 0;
int armed_count = 0;

held_action held_hook = nullptr;

struct watch_thread {
    std::mutex m;
    std::condition_variable cv;
    bool quit = false;
    std::thread thread;
};
watch_thread* runner = nullptr;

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

void watch_hook(lua_State* L, lua_Debug* ar);

// Installs the one hook: the script's events, and while a call is watched, counts; `soon` makes
// the next instruction the next look.
void arm(lua_State* L, bool soon) {
    int mask = user_mask;
    int count = user_count;
    if (depth > 0) {
        mask |= LUA_MASKCOUNT;
        count = soon ? 1 : (user_count > 0 && user_count < idle_count ? user_count : idle_count);
    }
    armed_count = count;
    if (mask == 0)
        lua_sethook(L, nullptr, 0, 0);
    else
        lua_sethook(L, watch_hook, mask, count);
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

void trip(lua_State* L, const std::string& reason, const char* kind, bool placed) {
    tripped = true;
    why = placed ? where(L) + reason : reason;
    stop_kind = kind;
    stop_since = now();
}

// The script's hook function for one event, as LuaJIT's own debug library calls it.
void call_user_hook(lua_State* L, lua_Debug* ar) {
    static const char* const names[] = {"call", "return", "line", "count", "tail return"};
    lua_pushlightuserdata(L, &user_hook_key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isfunction(L, -1) || ar->event < 0 || ar->event > 4) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, names[ar->event]);
    if (ar->currentline >= 0)
        lua_pushinteger(L, ar->currentline);
    else
        lua_pushnil(L);
    lua_call(L, 2, 0);
}

void check(lua_State* L) {
    if (tripped) return;
    if (leave_asked) {
        trip(L, "the player left the game", "left", false);
    } else if (growth_refused) {
        trip(L,
             "the script was stopped: its memory would have passed " +
                 std::to_string(memory_ceiling_bytes >> 20) + " MB",
             "stopped", true);
    } else if (resting_depth == 0 && now() - last_rest > rest_limit_seconds()) {
        trip(L,
             "the script was stopped: it ran " + seconds_text(rest_limit_seconds()) +
                 " seconds without a rest",
             "stopped", true);
    } else if (memory_in_use(L) > memory_limit_bytes) {
        // Only what is still reachable counts, not garbage waiting for the collector.
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (memory_in_use(L) > memory_limit_bytes)
            trip(L,
                 "the script was stopped: its memory passed " +
                     std::to_string(memory_limit_bytes >> 20) + " MB",
                 "stopped", true);
    }
}

void watch_hook(lua_State* L, lua_Debug* ar) {
    if (ar->event != LUA_HOOKCOUNT) {
        if (user_mask & (1 << ar->event)) call_user_hook(L, ar);
        return;
    }
    if (user_mask & LUA_MASKCOUNT) {
        counted += armed_count;
        if (counted >= user_count) {
            counted = 0;
            call_user_hook(L, ar);
        }
    }
    if (depth == 0) return;
    check(L);
    // Raised again at every instruction until the guarded call returns, whatever catches it.
    arm(L, tripped);
    if (!tripped) return;
    lua_pushstring(L, why.c_str());
    lua_error(L);
}

void tick(void*, lua_State* L, int, int) {
    if (depth > 0) {
        armed_count = 1;
        lua_sethook(L, watch_hook, user_mask | LUA_MASKCOUNT, 1);
    }
}

[[noreturn]] void held(const std::string& text) {
    if (held_hook)
        held_hook(text, leave_asked);
    else
        log_held(text);
    // Nothing else is flushed (the log flushes every line): the script may be blocked inside a
    // stream's lock, reading the standard input, say.
    // A process that leads its own group (as the game does under its supervisor) takes the
    // script's children with it: a command it waits on would otherwise outlive it.
    if (getpgrp() == getpid()) {
        std::signal(SIGTERM, SIG_IGN);
        kill(0, SIGTERM);
    }
    _exit(held_exit_status);
}

bool keyboard_ready() {
    return al_is_system_installed() && al_is_keyboard_installed();
}

void watch_loop(watch_thread* self) {
    double escape_since = 0;
    std::unique_lock<std::mutex> lock(self->m);
    while (!self->cv.wait_for(lock, thread_look, [self] { return self->quit; })) {
        const double t = now();
        if (keyboard_ready()) {
            ALLEGRO_KEYBOARD_STATE state;
            al_get_keyboard_state(&state);
            if (!al_key_down(&state, ALLEGRO_KEY_ESCAPE)) {
                escape_since = 0;
            } else if (escape_since == 0) {
                escape_since = t;
            } else if (t - escape_since >= leave_hold_seconds && !leave_asked) {
                leave_asked = true;
                double none = 0;
                stop_since.compare_exchange_strong(none, t);
            }
        }
        const double since = stop_since;
        if (since > 0 && t - since > held_grace_seconds) {
            held("the script was held: it did not stop within " +
                 std::to_string(static_cast<int>(held_grace_seconds)) +
                 " seconds of being told to");
        }
        if (resting_depth == 0 && t - last_rest > rest_limit_seconds() + held_grace_seconds) {
            held("the script was held: it ran " +
                 seconds_text(rest_limit_seconds() + held_grace_seconds) +
                 " seconds without a rest and could not be stopped");
        }
    }
}

void start_thread() {
    runner = new watch_thread;
    runner->thread = std::thread(watch_loop, runner);
}

void stop_thread() {
    if (!runner) return;
    {
        std::lock_guard<std::mutex> lock(runner->m);
        runner->quit = true;
    }
    runner->cv.notify_all();
    runner->thread.join();
    delete runner;
    runner = nullptr;
}

// debug.sethook([thread,] [f, mask [, count]]): records the script's hook; the watch's stays.
int sethook(lua_State* L) {
    int arg = lua_type(L, 1) == LUA_TTHREAD ? 1 : 0;
    int mask = 0;
    int count = 0;
    if (lua_isnoneornil(L, arg + 1)) {
        lua_settop(L, arg + 1);
    } else {
        const char* smask = luaL_checkstring(L, arg + 2);
        luaL_checktype(L, arg + 1, LUA_TFUNCTION);
        count = luaL_optint(L, arg + 3, 0);
        for (const char* c = smask; *c; ++c) {
            if (*c == 'c') mask |= LUA_MASKCALL;
            if (*c == 'r') mask |= LUA_MASKRET;
            if (*c == 'l') mask |= LUA_MASKLINE;
        }
        if (count > 0) mask |= LUA_MASKCOUNT;
    }
    lua_pushlightuserdata(L, &user_hook_key);
    lua_pushvalue(L, arg + 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    user_mask = mask;
    user_count = count > 0 ? count : 0;
    counted = 0;
    arm(L, false);
    return 0;
}

// debug.gethook([thread]): the script's hook function, mask and count, as it set them.
int gethook(lua_State* L) {
    if (user_mask == 0) return 0;
    lua_pushlightuserdata(L, &user_hook_key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    char smask[4];
    int i = 0;
    if (user_mask & LUA_MASKCALL) smask[i++] = 'c';
    if (user_mask & LUA_MASKRET) smask[i++] = 'r';
    if (user_mask & LUA_MASKLINE) smask[i++] = 'l';
    smask[i] = '\0';
    lua_pushstring(L, smask);
    lua_pushinteger(L, user_count);
    return 3;
}

// os.exit(...) inside a watched call ends the call; outside one, the program (the original,
// upvalue 1).
int exit_watched(lua_State* L) {
    if (depth == 0) {
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_insert(L, 1);
        lua_call(L, lua_gettop(L) - 1, 0);
        return 0;
    }
    std::string status = lua_isnoneornil(L, 1)            ? std::string()
                         : lua_type(L, 1) == LUA_TBOOLEAN ? (lua_toboolean(L, 1) ? "true" : "false")
                         : lua_isnumber(L, 1)             ? std::to_string(lua_tointeger(L, 1))
                                                          : std::string("...");
    trip(L, "the script ended itself with os.exit(" + status + ")", "exit", true);
    arm(L, true);
    lua_pushstring(L, why.c_str());
    return lua_error(L);
}

void replace_field(lua_State* L, const char* library, const char* name, lua_CFunction f,
                   bool keep_original) {
    lua_getglobal(L, library);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    if (keep_original) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, f, 1);
    } else {
        lua_pushcfunction(L, f);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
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

void* allocate(void*, void* ptr, size_t old_size, size_t new_size) {
    if (new_size == 0) {
        std::free(ptr);
        held_bytes -= old_size;
        return nullptr;
    }
    // Growth past the ceiling is refused before it is taken; the interpreter raises "not enough
    // memory" and the watch stops the call at its next look.
    if (depth > 0 && new_size > old_size &&
        held_bytes - old_size + new_size > memory_ceiling_bytes) {
        growth_refused = true;
        return nullptr;
    }
    void* p = std::realloc(ptr, new_size);
    if (p) held_bytes = held_bytes - old_size + new_size;
    return p;
}

void install(lua_State* L) {
    replace_field(L, "debug", "sethook", &sethook, false);
    replace_field(L, "debug", "gethook", &gethook, false);
    replace_field(L, "os", "exit", &exit_watched, true);
}

resting::resting() {
    ++resting_depth;
}

resting::~resting() {
    --resting_depth;
    last_rest = now();
    // A stop asked for while the script rested is made at its next instruction.
    if (depth > 0 && watched && (tripped || leave_asked)) arm(watched, true);
}

bool stop_asked() {
    return depth > 0 && (tripped || leave_asked);
}

void log_held(const std::string& why) {
    log("ERR: " + why + "\n");
}

void on_held(held_action action) {
    held_hook = action;
}

int guarded_call(lua_State* L) {
    luaL_checkany(L, 1);
    if (depth == 0) {
        watched = L;
        tripped = false;
        why.clear();
        stop_kind = "stopped";
        leave_asked = false;
        stop_since = 0;
        growth_refused = false;
        last_rest = now();
        depth = 1;
        arm(L, false);
        luaJIT_profile_start(L, profiler_mode, tick, nullptr);
        start_thread();
    } else {
        ++depth;
    }
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    --depth;
    const bool stopped = tripped;
    if (depth == 0) {
        stop_thread();
        luaJIT_profile_stop(L);
        arm(L, false);
        tripped = false;
        leave_asked = false;
        stop_since = 0;
        growth_refused = false;
        watched = nullptr;
    }
    if (stopped) {
        lua_settop(L, 0);
        lua_pushboolean(L, 0);
        lua_pushstring(L, why.c_str());
        lua_pushstring(L, stop_kind);
        return 3;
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
