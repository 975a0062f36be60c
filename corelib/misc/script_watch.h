// A stop for runaway script code: a watched call ends with an error when its code goes a few
// seconds without resting or fills the interpreter's memory past a generous bound, and when the
// player holds Escape to leave it. A watched call that cannot be stopped ends the process.
#pragma once

#include <cstddef>
#include <string>

#include <lua.hpp>

namespace script_watch {

// A script that has not rested for this long is taken to be stuck: the player hears nothing
// and no key of the engine's own reaches it. The games rest every few milliseconds, and their
// longest stretch without a rest (loading their sounds at start) takes well under a second.
constexpr double default_rest_limit_seconds = 5.0;
// The limit in force: the default, or the environment variable GLOAM_MANOR_REST_LIMIT when it is
// a number of seconds from 0.05 to 60 (read once), so that tests of the watch take a fraction of
// a second.
double rest_limit_seconds();
// The interpreter's memory, live data after a full collection. Shell and game together use a
// few megabytes; this is a hundred times that, and still leaves room on a small machine.
constexpr size_t memory_limit_bytes = size_t{512} << 20;
// What the interpreter may hold at all while a watched call runs, garbage included: growth past
// it is refused before it is taken. Twice the live bound, since the collector lets garbage grow
// to about the live size again before it starts a cycle.
constexpr size_t memory_ceiling_bytes = 2 * memory_limit_bytes;
// Holding Escape this long leaves a watched call, whatever the script reads: a press is the
// script's (a game may ask "are you sure?"), only a hold is the engine's.
constexpr double leave_hold_seconds = 2.0;
// A watched call that is still running this long after it was told to stop (a long call into C,
// a finalizer, a blocking read, a removed hook), or this long past the rest limit, is held for
// good: the process ends with held_exit_status.
constexpr double held_grace_seconds = 3.0;
constexpr int held_exit_status = 75;

// The allocator the interpreter is made with (lua_newstate): it counts what the state holds and
// refuses growth past memory_ceiling_bytes while a watched call runs.
void* allocate(void* ud, void* ptr, size_t old_size, size_t new_size);

// Puts the watch's own debug.sethook, debug.gethook and os.exit into a fresh state, once. A
// script's hook then runs beside the watch's instead of replacing it, and os.exit inside a
// watched call ends that call, not the program.
void install(lua_State* L);

// tqx.guarded_call(f, ...): calls f(...) like pcall, returning true and f's results or false
// and the error. While it runs, code that goes rest_limit_seconds() without a rest, or whose
// memory passes memory_limit_bytes, is stopped with an error that no pcall inside f can keep:
// the error is raised again at the next instruction until the guarded call has returned; the
// results are then false, why and the kind of stop: "stopped", "left" (the player held
// Escape) or "exit" (os.exit was called).
// Works in compiled traces too: the JIT's profiler makes every trace look at a flag at each new
// source line, a timer tick sets the flag, and the check that follows runs in the interpreter.
int guarded_call(lua_State* L);

// Whether a watched call has been told to stop: engine waits (a menu run) then return early.
bool stop_asked();

// What is done when a watched call is held past every bound, on the watch's own thread, just
// before the process ends with held_exit_status: by default log_held, which writes the reason
// to the log. left is whether the player had asked to leave.
using held_action = void (*)(const std::string& why, bool left);
void on_held(held_action action);
void log_held(const std::string& why);

// While one lives, the script is resting: a blocking wait of the engine (tqx.rest, a menu, a
// fade, a wait on a sound, a bar, a text screen). Its end counts as the latest rest.
class resting {
  public:
    resting();
    ~resting();
    resting(const resting&) = delete;
    resting& operator=(const resting&) = delete;
};

} // namespace script_watch
