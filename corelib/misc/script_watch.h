// A stop for runaway script code: a watched call ends with an error when its code goes a few
// seconds without resting or fills the interpreter's memory past a generous bound.
#pragma once

#include <cstddef>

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

// tqx.guarded_call(f, ...): calls f(...) like pcall, returning true and f's results or false
// and the error. While it runs, code that goes rest_limit_seconds() without a rest, or whose
// memory passes memory_limit_bytes, is stopped with an error that no pcall inside f can keep:
// the error is raised again at the next instruction until the guarded call has returned.
// Works in compiled traces too: the JIT's profiler makes every trace look at a flag at each new
// source line, a timer tick sets the flag, and the check that follows runs in the interpreter.
int guarded_call(lua_State* L);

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
