// What a script author reads in "errors.log" when a script fails on the real tqx namespace: the
// start-up that gloam-manor uses, a script file run by the engine, one "ERR: " line naming the
// author's file and line.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "corelib/misc/error_log.h"
#include "engine_start.h"

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ErrCase {
    const char* name;
    const char* script; // the author's file, author.lua
    const char* expected_log;
};

TEST(ScriptErrors, TheLogNamesTheAuthorsFileAndLine) {
    const ErrCase cases[] = {
        {"a property write of the wrong type", "local s = tqx.sound()\ns.gain = {}\n",
         "ERR: author.lua:2: bad value for 'gain' (number expected, got table)\n"},
        {"a data member write of the wrong type",
         "local pool = tqx.sound_pool(4)\n\npool.max_distance = 'far'\n",
         "ERR: author.lua:3: bad value for 'max_distance' (number expected, got string)\n"},
        {"a read-only property", "local s = tqx.sound()\ns.playing = true\n",
         "ERR: author.lua:2: property 'playing' of 'sound' is read-only\n"},
        {"a constructor argument, numbered as written", "local t = tqx.timer('x')\n",
         "ERR: author.lua:1: bad argument #1 to 'timer' (number expected, got string)\n"},
        {"a write inside a function the author called",
         "local function louder(s)\n  s.gain = {}\nend\nlouder(tqx.sound())\n",
         "ERR: author.lua:2: bad value for 'gain' (number expected, got table)\n"},
        // A tail call leaves no frame of its own: the message keeps the function's name and
        // its count without the object, and names the nearest line of the author's still there.
        {"a method's argument in a tail call",
         "local function pressed(kb)\n  return kb:key_pressed(nil)\nend\npressed(tqx.keyboard())\n",
         "ERR: author.lua:4: bad argument #1 to 'key_pressed' (number expected, got nil)\n"},
        {"a pool's argument in a tail call",
         "local p = tqx.sound_pool(2)\nlocal function knock()\n"
         "  return p:play_2d('x', 0, 0, 0, 'left', 0, false)\nend\nknock()\n",
         "ERR: author.lua:5: bad argument #5 to 'play_2d' (number expected, got string)\n"},
        {"a free function's argument in a tail call",
         "local function wait()\n  return tqx.rest('soon')\nend\n\nwait()\n",
         "ERR: author.lua:5: bad argument #1 to 'rest' (number expected, got string)\n"},
    };
    char tmpl[] = "/tmp/gloam-script-errors-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    char program[] = "gloam-manor";
    char* argv[] = {program, nullptr};
    for (const auto& c : cases) {
        std::ofstream("author.lua") << c.script;
        {
            engine_session session(1, argv);
            session.engine().ExecuteFile("author.lua");
            session.close();
        }
        EXPECT_EQ(read_all("errors.log"), c.expected_log) << c.name;
        log_close();
    }
    ASSERT_EQ(chdir("/"), 0);
    ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
}

} // namespace
