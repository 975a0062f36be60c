// The frame of a harness whose checks are Lua: a fresh interpreter running the check, each input
// handed to it, and coverage of the Lua code for libFuzzer (LuaJIT is not instrumented, so the
// steps from one source line to the next are fed to the fuzzer as extra counters). Included once
// per harness.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lua.hpp"

namespace {

__attribute__((section("__libfuzzer_extra_counters"))) uint8_t lua_steps[1 << 16];
uintptr_t previous_line = 0;

// A line hook bumping one counter per step (this line after that one).
void line_hook(lua_State* L, lua_Debug* ar) {
    if (!lua_getinfo(L, "S", ar)) return;
    const uintptr_t here =
        reinterpret_cast<uintptr_t>(ar->source) * 31 + static_cast<uintptr_t>(ar->currentline);
    const uintptr_t step = (here ^ (previous_line >> 1)) * 0x9E3779B97F4A7C15u;
    ++lua_steps[step >> (64 - 16)];
    previous_line = here;
}

lua_State* harness_L = nullptr;
int harness_checker = LUA_NOREF;
const char* harness_name = "";

[[noreturn]] void harness_fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", harness_name, what, lua_tostring(harness_L, -1));
    std::abort();
}

// Runs check, a chunk that returns the function every input is given to; `what` names the
// chunk in a failure.
void harness_init(const char* name, const char* check, const char* what) {
    harness_name = name;
    harness_L = luaL_newstate();
    luaL_openlibs(harness_L);
    if (luaL_loadstring(harness_L, check) || lua_pcall(harness_L, 0, 1, 0)) harness_fail(what);
    harness_checker = luaL_ref(harness_L, LUA_REGISTRYINDEX);
    // Hooks see every line only in the interpreter.
    luaJIT_setmode(harness_L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
    std::atexit([] { lua_close(harness_L); });
}

// Gives one input to the check, counting its steps; a Lua error is a finding, named by `what`.
int harness_run(const uint8_t* data, size_t size, const char* what) {
    lua_rawgeti(harness_L, LUA_REGISTRYINDEX, harness_checker);
    lua_pushlstring(harness_L, reinterpret_cast<const char*>(data), size);
    previous_line = 0;
    lua_sethook(harness_L, line_hook, LUA_MASKLINE, 0);
    const int status = lua_pcall(harness_L, 1, 0, 0);
    lua_sethook(harness_L, nullptr, 0, 0);
    if (status) harness_fail(what);
    return 0;
}

} // namespace
