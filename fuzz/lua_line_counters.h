// Coverage of Lua code for libFuzzer: LuaJIT is not instrumented, so the steps from one source
// line to the next are fed to the fuzzer as extra counters. Included once per harness.
#pragma once

#include <cstdint>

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

} // namespace
