// Menus from tqx.create_menu as scripts hold them: one the script keeps stays usable for as long
// as it is kept, and the ones it drops are freed, so building a menu per visit does not grow.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/misc/game_window.h"
#include "lua_engine.h"
#include "tqx_namespace.h"

namespace {

class CreateMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = new LuaEngine();
        fill_key_codes(keys);
        register_tqx(engine->L(), args, keys);
    }
    void TearDown() override {
        delete engine;
        end_game_luabridge();
    }

    // Runs chunk; returns "" on success or the error message.
    std::string run(const std::string& chunk) {
        lua_State* L = engine->L();
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string err = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(no message)";
            lua_pop(L, 1);
            return err;
        }
        return "";
    }

    LuaEngine* engine = nullptr;
    std::vector<std::string> args{"test"};
    key_codes keys;
};

// Every menu has a sound object of its own for its items, so the number of live sound objects
// counts the live menus.
TEST_F(CreateMenuTest, DroppedMenusAreFreedAndKeptOnesStay) {
    const int before = sound::sounds;
    ASSERT_EQ(run("kept = tqx.create_menu({'Play', 'back'}, {'play.wav'})\n"
                  "for visit = 1, 200 do\n"
                  "  menu2 = tqx.create_menu({'Play', 'learn sounds', 'back'}, {})\n"
                  "end\n"
                  "collectgarbage() collectgarbage()"),
              "");
    EXPECT_EQ(sound::sounds, before + 2) << "the kept menu and the last one in menu2 remain";

    EXPECT_EQ(run("assert(kept.items == 2, 'items') assert(menu2.items == 3, 'items of menu2')\n"
                  "kept.wrap = true kept:reset(false, 4)\n"
                  "assert(kept.items == 4 and kept.wrap == true, 'the kept menu still works')\n"
                  "local alias = kept kept = nil collectgarbage()\n"
                  "assert(alias.items == 4, 'another reference keeps it')\n"
                  "alias = nil menu2 = nil collectgarbage() collectgarbage()"),
              "");
    EXPECT_EQ(sound::sounds, before);
}

// Menus a script still holds at the end are freed with the interpreter, audio still installed.
TEST_F(CreateMenuTest, HeldMenusEndWithTheInterpreter) {
    const int before = sound::sounds;
    ASSERT_EQ(run("held = {} for i = 1, 5 do held[i] = tqx.create_menu({'a'}, {'a.wav'}) end"), "");
    EXPECT_EQ(sound::sounds, before + 5);
    delete engine;
    engine = new LuaEngine();
    EXPECT_EQ(sound::sounds, before);
}

} // namespace
