// What a script author reads in "errors.log" when a script fails on the real tqx namespace: the
// start-up that gloam-manor uses, a script file run by the engine, one "ERR: " line naming the
// author's file and line.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "corelib/misc/error_log.h"
#include "engine_start.h"
#include "tests/unit/support.h"

namespace {

using support::read_all;

// The messages themselves, in every call position, are tests/lua/test_script_errors.lua's; here,
// the one line the real start-up writes for them, with the file and line of the author's
// function, not of the call that reached it.
TEST(ScriptErrors, TheLogNamesTheAuthorsFileAndLine) {
    const support::scratch folder("gloam-script-errors");
    ASSERT_EQ(chdir(folder.dir().c_str()), 0);
    char program[] = "gloam-manor";
    char* argv[] = {program, nullptr};
    std::ofstream("author.lua")
        << "local function louder(s)\n  s.gain = {}\nend\nlouder(tqx.sound())\n";
    {
        engine_session session(1, argv);
        session.engine().ExecuteFile("author.lua");
        session.close();
    }
    EXPECT_EQ(read_all("errors.log"),
              "ERR: author.lua:2: bad value for 'gain' (number expected, got table)\n");
    log_close();
    ASSERT_EQ(chdir("/"), 0);
}

} // namespace
