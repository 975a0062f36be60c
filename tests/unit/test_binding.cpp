// The binding layer's value rules and class model, seen from scripts on a fresh interpreter.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "binding/binding.h"

namespace {

// Objects constructed minus objects destroyed, which lets a test see when Lua's collector has
// really destroyed one.
int live_counters = 0;

// The class scripts work with in these tests. The implicit copy constructor does not add to
// live_counters while the destructor subtracts, so a binding that copied a counter would upset the
// count.
struct counter {
    counter() { ++live_counters; }
    explicit counter(int start) : value(start) { ++live_counters; }
    ~counter() { --live_counters; }

    int value = 0;
    bool flag = false;
    std::string label;

    // Returns the new value, so a script sees the change and the result in one call.
    int add(int n) { return value += n; }
    double half(double x) const { return x / 2; }
    std::string echo(const std::string& s) const { return s; }
    int count_strings(const std::vector<std::string>& v) { return static_cast<int>(v.size()); }
    // Puts a bar after each item, not between items, so an empty item still shows: 1, an empty
    // string and z give 1||z|.
    std::string join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v)
            out += s + "|";
        return out;
    }
    bool truth(bool b) { return b; }
    int get_value() const { return value; }
    void set_value_noreturn(int v) { value = v; }
    // Returns a plain pointer to an object that already has an owner, for the ownership test.
    counter* self_ref() { return this; }
};

// Registered without a constructor, so scripts reach an instance through get_sealed.
struct sealed {
    int id = 7;
};

// Has static storage, so it outlives the interpreters and must not be destroyed by one.
sealed the_sealed;
sealed* get_sealed() {
    return &the_sealed;
}
// Accepts null so that a test can see nil arriving as a null pointer, reported as -1.
int sealed_id(sealed* s) {
    return s ? s->id : -1;
}
int doubled(int n) {
    return 2 * n;
}
unsigned unsigned_echo(unsigned n) {
    return n;
}
// Adding a null pointer to a std::string is undefined, so the binding must pass an empty string
// for nil. The brackets make that empty string visible as [].
std::string text_of(const char* s) {
    return std::string("[") + s + "]";
}
// Includes an item with a space and an empty one, which a list passed as joined text could lose.
std::vector<std::string> make_list() {
    return {"a", "b c", ""};
}
// Hands a new object to the script, or nothing for a negative start.
std::unique_ptr<counter> make_counter(int start) {
    // Returning unique_ptr, unlike self_ref's plain pointer, tells the binding that the script
    // becomes the owner.
    return start < 0 ? nullptr : std::make_unique<counter>(start);
}

// Each test gets a new interpreter, so globals set in one do not reach another. The bound
// variables are members of the fixture, and TearDown closes the interpreter before they go away.
class BindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        list = {"first", "second"};
        readonly_number = 42;
        binding::namespace_builder ns(L, "t");
        // One chain registers everything: begin_class switches to the class, and end_class returns
        // to the namespace so that the next class can follow. The last argument of add_variable
        // says whether scripts may write it: list is true, N below is false.
        ns.add_function("doubled", &doubled)
            .add_function("unsigned_echo", &unsigned_echo)
            .add_function("text_of", &text_of)
            .add_function("make_list", &make_list)
            .add_function("get_sealed", &get_sealed)
            .add_function("sealed_id", &sealed_id)
            .add_function("make_counter", &make_counter)
            .add_variable("list", &list, true)
            .begin_class<counter>("counter")
            .add_constructor<int>()
            .add_function("add", &counter::add)
            .add_function("half", &counter::half)
            .add_function("echo", &counter::echo)
            .add_function("count_strings", &counter::count_strings)
            .add_function("join", &counter::join)
            .add_function("truth", &counter::truth)
            .add_function("self_ref", &counter::self_ref)
            .add_property("value", &counter::get_value, &counter::set_value_noreturn)
            .add_property("readonly_value", &counter::get_value)
            .add_data("flag", &counter::flag)
            .add_data("label", &counter::label)
            .end_class()
            .begin_class<sealed>("sealed")
            .add_property("id", &sealed::id)
            .end_class();
        // A nested namespace, reached from scripts as t.fixed. It is ended before t itself.
        ns.begin_namespace("fixed").add_variable("N", &readonly_number, false).end_namespace();
        ns.end_namespace();
    }
    void TearDown() override {
        // The ownership test closes the interpreter itself and sets L to null, so this must not
        // close it again.
        if (L) lua_close(L);
    }

    // Runs chunk; returns "" on success or the error message.
    std::string run(const std::string& chunk) {
        // A syntax error and a runtime error both leave one value on the stack, so they share the
        // handling below. If loading fails, the call is not tried.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            // lua_tostring gives null for an error value that is neither a string nor a number,
            // and a std::string cannot be built from null. The text is copied before the pop,
            // after which Lua may free it.
            std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            return err;
        }
        return "";
    }
    // Evaluates expr and returns tostring of the result.
    std::string eval(const std::string& expr) {
        // Wrapping in tostring makes nil and booleans come back as text. expr must be an
        // expression; statements belong in run.
        std::string chunk = "return tostring(" + expr + ")";
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            // The prefix keeps an error from passing for a result.
            std::string err = std::string("error: ") + lua_tostring(L, -1);
            lua_pop(L, 1);
            return err;
        }
        // This copy stops at a zero byte, which is why the embedded-zero case checks the length
        // with # inside Lua and not the text.
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    lua_State* L = nullptr;
    std::vector<std::string> list;
    int readonly_number = 0;
};

// Shared by three tests. expr is an expression for eval in the first and statements in the other
// two; expected is the full text, except in ConversionErrorsNameTheArgument, where a part of the
// message is enough.
struct ValueCase {
    const char* name;
    const char* expr;
    const char* expected;
};

TEST_F(BindingTest, ValueRules) {
    // Numbers lose their fraction before the call: 2.9 becomes 2 and doubles to 4, -2.9 becomes -2
    // and gives -4. Booleans follow Lua's own rule, where 0 and the empty string are true. A list
    // parameter takes values under any key, so 'a', x and [5] count as 3.
    const ValueCase cases[] = {
        {"number argument", "t.doubled(21)", "42"},
        {"numeric string accepted as a number", "t.doubled('21')", "42"},
        {"hex numeric string", "t.doubled('0x10')", "32"},
        {"integer parameters truncate toward zero", "t.doubled(2.9)", "4"},
        {"negative truncation", "t.doubled(-2.9)", "-4"},
        {"negative to unsigned saturates at 0", "t.unsigned_echo(-5)", "0"},
        {"string from a number", "t.text_of(12)", "[12]"},
        {"string from nil is empty", "t.text_of(nil)", "[]"},
        {"string from a missing argument is empty", "t.text_of()", "[]"},
        {"string from a boolean is empty", "t.text_of(true)", "[]"},
        {"string from a table is empty", "t.text_of({})", "[]"},
        {"string keeps embedded zero bytes", "#t.counter(0):echo('a\\0b')", "3"},
        {"bool from nil", "t.counter(0):truth(nil)", "false"},
        {"bool from false", "t.counter(0):truth(false)", "false"},
        {"bool from zero is true", "t.counter(0):truth(0)", "true"},
        {"bool from a string is true", "t.counter(0):truth('')", "true"},
        {"float parameter", "t.counter(0):half(3)", "1.5"},
        {"list result is a sequence", "#t.make_list()", "3"},
        {"list result keeps spaces", "t.make_list()[2]", "b c"},
        {"list result keeps empty strings", "t.make_list()[3]", ""},
        {"list parameter takes every value",
         "t.counter(0):count_strings({'a', x = 'b', [5] = 'c'})", "3"},
        {"list parameter converts numbers, drops others to empty",
         "t.counter(0):join({1, true, 'z'})", "1||z|"},
        {"engine pointer pushed as an object", "t.sealed_id(t.get_sealed())", "7"},
        {"nil for a pointer parameter is null", "t.sealed_id(nil)", "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expr), c.expected) << c.name;
}

TEST_F(BindingTest, ConversionErrorsNameTheArgument) {
    // Argument numbers are those the script author sees: in c:add('many') the string is #1,
    // because self is not counted. Calling with a dot makes 5 the self, hence the complaint about
    // the class. Calling a missing member is Lua's own error on nil, so only the name is looked
    // for.
    const ValueCase cases[] = {
        {"table where a number is wanted", "t.doubled({})",
         "bad argument #1 to 'doubled' (number expected, got table)"},
        {"nil where a number is wanted", "t.doubled(nil)",
         "bad argument #1 to 'doubled' (number expected, got nil)"},
        {"non-numeric string", "t.doubled('x1')",
         "bad argument #1 to 'doubled' (number expected, got string)"},
        {"method arguments counted without self", "local c = t.counter(1) c:add('many')",
         "bad argument #1 to 'add' (number expected, got string)"},
        {"list parameter must be a table", "local c = t.counter(1) c:count_strings('a')",
         "bad argument #1 to 'count_strings' (table expected, got string)"},
        {"wrong object for a pointer parameter", "t.sealed_id(t.counter(1))",
         "bad argument #1 to 'sealed_id' (sealed expected, got counter)"},
        {"method called with '.' on nothing", "t.counter(1).add(5)", "counter expected"},
        {"read-only property", "local c = t.counter(1) c.readonly_value = 3",
         "property 'readonly_value' of 'counter' is read-only"},
        {"missing member written", "local c = t.counter(1) c.nothing = 3",
         "'counter' has no property named 'nothing'"},
        {"missing member called", "local c = t.counter(1) c:nothing()", "nothing"},
        {"bad value for a property", "local c = t.counter(1) c.value = {}",
         "bad value for 'value' (number expected, got table)"},
        {"class without constructor", "t.sealed()", "class 'sealed' has no constructor"},
        {"constructor argument counted as written", "t.counter({})",
         "bad argument #1 to 'counter' (number expected, got table)"},
        {"read-only namespace variable", "t.fixed.N = 1", "'fixed.N' is read-only"},
        {"unknown namespace variable", "t.fixed.M = 1", "'fixed' has no variable named 'M'"},
        {"list variable takes only a table", "t.list = 5",
         "bad value for 'list' (table expected, got number)"},
    };
    for (const auto& c : cases) {
        const std::string err = run(c.expr);
        // Looks for a part of the message, because Lua puts the chunk's name and line in front. A
        // chunk that runs without error gives an empty string and fails here.
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.name << ": got \"" << err << "\"";
    }
}

// Every error a script author can cause starts with the author's file and line, as Lua's do;
// a property write reaches its setter through __newindex, one frame further from the script.
TEST_F(BindingTest, ErrorsNameTheScriptFileAndLine) {
    const ValueCase cases[] = {
        {"bad value for a property", "c.value = {}",
         "author.lua:2: bad value for 'value' (number expected, got table)"},
        {"bad value for a namespace variable", "t.list = 5",
         "author.lua:2: bad value for 'list' (table expected, got number)"},
        {"read-only property", "c.readonly_value = 3",
         "author.lua:2: property 'readonly_value' of 'counter' is read-only"},
        {"missing property written", "c.nothing = 3",
         "author.lua:2: 'counter' has no property named 'nothing'"},
        {"read-only namespace variable", "t.fixed.N = 1", "author.lua:2: 'fixed.N' is read-only"},
        {"constructor argument", "t.counter('x')",
         "author.lua:2: bad argument #1 to 'counter' (number expected, got string)"},
        {"free function argument", "t.doubled({})",
         "author.lua:2: bad argument #1 to 'doubled' (number expected, got table)"},
        {"method argument", "c:add('many')",
         "author.lua:2: bad argument #1 to 'add' (number expected, got string)"},
        {"class without constructor", "t.sealed()",
         "author.lua:2: class 'sealed' has no constructor"},
    };
    for (const auto& c : cases) {
        const std::string chunk = std::string("local c = t.counter(1)\n") + c.expr + "\n";
        std::string err;
        // The @ tells Lua that the chunk name is a file name, so messages begin with author.lua
        // and not with a quoted piece of the source.
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "@author.lua") != 0 ||
            lua_pcall(L, 0, 0, 0) != 0) {
            err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
        }
        // Compares the whole message, so a missing position, or a second one in front, would also
        // fail.
        EXPECT_EQ(err, c.expected) << c.name;
    }
}

TEST_F(BindingTest, PropertiesAndData) {
    // c is a global on purpose: a local would be gone when this chunk ends, and the calls below
    // need the same object.
    EXPECT_EQ(run("c = t.counter(5)"), "");
    EXPECT_EQ(eval("c.value"), "5");
    EXPECT_EQ(run("c.value = '8'"), "");
    // Both properties read through get_value, so a write to value shows in readonly_value.
    EXPECT_EQ(eval("c.readonly_value"), "8");
    EXPECT_EQ(run("c.flag = 1"), "");
    EXPECT_EQ(eval("c.flag"), "true");
    EXPECT_EQ(run("c.label = 3.5"), "");
    EXPECT_EQ(eval("c.label"), "3.5");
    // Reading an unknown member gives nil, as with a Lua table, while writing one is an error.
    EXPECT_EQ(eval("c.nothing"), "nil");
    // 8 plus 2. The 10 is checked again below to show that the rejected write changed nothing.
    EXPECT_EQ(eval("c:add(2)"), "10");
    // A failed write leaves the value as it was.
    EXPECT_NE(run("c.readonly_value = 1"), "");
    EXPECT_EQ(eval("c.value"), "10");
    EXPECT_EQ(eval("t.fixed.N"), "42");
    EXPECT_NE(run("t.fixed.N = 1"), "");
    EXPECT_EQ(eval("t.fixed.N"), "42");
    EXPECT_EQ(eval("t.fixed.MISSING"), "nil");
}

TEST_F(BindingTest, ListVariableReadsAreCopies) {
    // Two reads give two separate tables. Changing one does not reach the C++ list; a script has
    // to assign a whole table to change it.
    EXPECT_EQ(run("a = t.list b = t.list a[1] = 'changed'"), "");
    EXPECT_EQ(eval("a ~= b"), "true");
    EXPECT_EQ(eval("t.list[1]"), "first");
    EXPECT_EQ(run("t.list = {'x', 2}"), "");
    // # binds tighter than the concatenation, so this is the length 2, then x, then 2.
    EXPECT_EQ(eval("#t.list .. t.list[1] .. t.list[2]"), "2x2");
    // Looks at the C++ member itself: the assignment replaced both old items, and the number 2 was
    // stored as text.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], "2");
    // A rejected assignment keeps the stored list.
    EXPECT_NE(run("t.list = 'nope'"), "");
    EXPECT_EQ(eval("#t.list"), "2");
}

TEST_F(BindingTest, OwnershipFollowsWhoCreatedTheObject) {
    // Starts from zero so that the counts below do not depend on tests that ran before.
    live_counters = 0;
    EXPECT_EQ(run("owner = t.counter(1) ref = owner:self_ref()"), "");
    // Two script variables, but one object: self_ref must not have made a copy.
    EXPECT_EQ(live_counters, 1);
    // The reference the engine handed out does not own the object: collecting it frees nothing.
    EXPECT_EQ(run("ref = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(live_counters, 1);
    // Lua runs an object's finalizer in one collection and frees its memory in a later one, so two
    // passes leave nothing half done.
    EXPECT_EQ(run("owner = nil collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(live_counters, 0);

    // The ten objects made in the loop have no variable holding them, so one collection leaves
    // only keep.
    EXPECT_EQ(run("keep = t.counter(2) for i = 1, 10 do t.counter(i) end collectgarbage()"), "");
    EXPECT_EQ(live_counters, 1);
    // An object a function hands over is the script's, like a constructed one.
    EXPECT_EQ(run("made = t.make_counter(5) for i = 1, 10 do t.make_counter(i) end"), "");
    EXPECT_EQ(run("collectgarbage() collectgarbage()"), "");
    // keep and made remain. The ten from make_counter are gone, so objects handed over in a
    // unique_ptr are destroyed like constructed ones.
    EXPECT_EQ(live_counters, 2);
    // value is read as 5 before add makes it 6, and 5 + 6 is 11.
    EXPECT_EQ(eval("made.value + made:add(1)"), "11");
    // An empty unique_ptr arrives as nil, not as an object around a null pointer.
    EXPECT_EQ(eval("t.make_counter(-1)"), "nil");
    EXPECT_EQ(run("made = nil collectgarbage() collectgarbage()"), "");
    // Only keep is left.
    EXPECT_EQ(live_counters, 1);

    EXPECT_EQ(run("held = t.make_counter(3)"), "");
    // Closing the interpreter destroys what scripts still hold.
    lua_close(L);
    // Keeps TearDown from closing the same interpreter twice.
    L = nullptr;
    // keep and held were both still reachable from scripts, so it was the close that destroyed
    // them.
    EXPECT_EQ(live_counters, 0);
}

} // namespace
