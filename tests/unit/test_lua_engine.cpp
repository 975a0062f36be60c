// The interpreter wrapper and the error log: what a failing chunk leaves in "errors.log".
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "corelib/misc/error_log.h"
#include "lua_engine.h"
#include "tests/unit/support.h"

namespace {

using support::read_all;

// Log calls and Lua chunks run against an errors.log in a scratch folder, and the tests then
// compare what the file holds. The log is one state shared by the whole process: it takes writes
// only between log_open and log_close, so TearDown closes it for the next test. Tests that load
// Lua files first change into the folder, because require and ExecuteFile are given relative
// names.
class LogFixture : public ::testing::Test {
  protected:
    // With an empty dir, path would become "/errors.log" in the root folder.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    void TearDown() override {
        log_close();
        // Out of the folder before it goes.
        ASSERT_EQ(chdir("/"), 0);
    }
    void write_module(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed before Lua reads it.
        std::ofstream(dir + "/" + name + ".lua") << text;
    }
    // Must stay above dir and path: members are initialised in the order they are declared, and
    // both are built from it.
    support::scratch folder{"gloam-log"};
    const std::string dir = folder.dir();
    const std::string path = dir + "/errors.log";
};

TEST_F(LogFixture, WritesAreVerbatimAndInOrder) {
    log("before open is dropped\n");
    ASSERT_TRUE(log_open(path));
    log("a");
    log("b");
    log(" 100%s %d %n\n");
    log(std::string("nul\0byte", 8));
    // The length is passed because the text holds a null byte: 2 for "ab", 13 for the line with
    // the percent signs and 8 for the last write make 23.
    EXPECT_EQ(read_all(path), std::string("ab 100%s %d %n\nnul\0byte", 23));
    log_close();
    log("after close is dropped");
    EXPECT_EQ(read_all(path), std::string("ab 100%s %d %n\nnul\0byte", 23));
}

TEST_F(LogFixture, OpenTruncatesOnceAndNeverReopens) {
    std::ofstream(path) << "old run\n";
    ASSERT_TRUE(log_open(path));
    EXPECT_EQ(read_all(path), "");
    log("one\n");
    // A second open while the log is open is refused and must not truncate: "one" is still there
    // below.
    EXPECT_FALSE(log_open(path));
    log("two\n");
    // Every write reaches the file at once, so nothing is lost if the process dies now.
    EXPECT_EQ(read_all(path), "one\ntwo\n");
}

TEST_F(LogFixture, UnwritablePathLeavesTheLogClosed) {
    EXPECT_FALSE(log_open(dir + "/missing/dir/errors.log"));
    log("dropped");
    EXPECT_TRUE(log_open(path));
}

struct ChunkCase {
    const char* name;
    const char* chunk;
    const char* expected_log; // exact content
};

TEST_F(LogFixture, FailingChunksLeaveOneErrLine) {
    write_module("deep", "local function inner() error('deep failure') end\n"
                         "local function middle() inner() end\n"
                         "return { run = function() middle() end }\n");
    const ChunkCase cases[] = {
        {"success writes nothing", "x = 1 return 1, 2", ""},
        {"syntax error is reported by the load", "x = = 1",
         "ERR: [string \"x = = 1\"]:1: unexpected symbol near '='\n"},
        {"runtime error several calls deep reports the innermost message", "require('deep').run()",
         "ERR: ./deep.lua:1: deep failure\n"},
        {"a table as the error value leaves the text empty", "error({})", "ERR: \n"},
        {"a number as the error value", "error(42, 0)", "ERR: 42\n"},
        {"a string without position", "error('plain', 0)", "ERR: plain\n"},
    };
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (const auto& c : cases) {
        // An open log refuses another open, so it is closed first; opening it again empties the
        // file for this row.
        log_close();
        ASSERT_TRUE(log_open(path));
        // A new interpreter for each row, so globals and loaded modules do not carry over.
        LuaEngine engine;
        lua_State* L = engine.L();
        const int top = lua_gettop(L);
        engine.ExecuteString(c.chunk);
        EXPECT_EQ(read_all(path), c.expected_log) << c.name;
        // A failure pops its error value; a success leaves its results.
        if (*c.expected_log) {
            EXPECT_EQ(lua_gettop(L), top) << c.name;
        }
    }
}

TEST_F(LogFixture, NullChunkGoesToStandardErrorOnly) {
    ASSERT_TRUE(log_open(path));
    LuaEngine engine;
    testing::internal::CaptureStderr();
    engine.ExecuteString(nullptr);
    engine.ExecuteFile(nullptr);
    // The two null calls together leave this single line, so one of them says nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERR: null expression passed to script engine!\n");
    EXPECT_EQ(read_all(path), "");
    EXPECT_EQ(lua_gettop(engine.L()), 0);
}

TEST_F(LogFixture, ExecuteFileReportsLikeAString) {
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(log_open(path));
    LuaEngine engine;
    engine.ExecuteFile("no-such-file.lua");
    write_module("bad", "return (");
    engine.ExecuteFile("bad.lua");
    const std::string text = read_all(path);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("ERR: cannot open no-such-file.lua", 0), 0u) << text;
    EXPECT_NE(text.find("\nERR: bad.lua:1:"), std::string::npos) << text;
}

TEST(LuaEngineLibraries, EveryStandardLibraryIsOpen) {
    LuaEngine engine;
    lua_State* L = engine.L();
    // A missing global would put "nil" into the joined text, and a missing ffi would make require
    // fail. bit, jit and ffi belong to LuaJIT.
    ASSERT_EQ(luaL_dostring(L, "return type(string) .. type(table) .. type(io) .. type(os) .. "
                               "type(math) .. type(debug) .. type(bit) .. type(jit) .. "
                               "type(package) .. type(require('ffi'))"),
              0);
    EXPECT_STREQ(lua_tostring(L, -1), "tabletabletabletabletabletabletabletabletabletable");
}

} // namespace
