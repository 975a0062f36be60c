// Menu runs only engine code can start, chosen with a real Enter key under the test X server: the
// per-item callbacks and the fixed credits screen.
// Needs the test services.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "corelib/allegro_stuff/dynamic_menu.h"
#include "corelib/menu_helper/menu_helper.h"
#include "corelib/misc/game_window.h"
#include "corelib/misc/text_screens.h"

namespace {

// A second thread sends real key presses through xdotool while the test's own thread is held
// inside a menu or the credits screen. That thread polls the speech record for a marker line to
// learn that the screen is up, then presses Enter until the run returns. Callbacks leave their
// arguments in last_call, which a test clears before a run and reads after it. The window and its
// X id are shared by the whole suite, and SetUp fails a test when either could not be had.
struct call {
    int position = 0;
    void* arg = nullptr;
    int count = 0;
};
call last_call;

int returns_one(dynamic_menu*, int position, void* arg) {
    // The right side is built before the assignment, so count goes on from its old value.
    last_call = {position, arg, last_call.count + 1};
    return 1;
}
int returns_zero(dynamic_menu*, int position, void* arg) {
    last_call = {position, arg, last_call.count + 1};
    return 0;
}

// Compares whole lines and reads the record from its start each time, so a line spoken in an
// earlier run still matches. Each run therefore needs a marker of its own.
bool spoken_contains(const std::string& line) {
    const char* record = std::getenv("RIG_SPOKEN");
    if (!record) return false;
    std::ifstream in(record);
    for (std::string got; std::getline(in, got);)
        if (got == line) return true;
    return false;
}

class MenuKeys : public ::testing::Test {
  protected:
    // One window for the whole program: Allegro's audio cannot be installed a second time in one
    // process once uninstalled.
    static void SetUpTestSuite() {
        const char* d = std::getenv("DISPLAY");
        // Nothing fails here: window stays null, and the asserts in SetUp give the reason for each
        // test.
        if (!d || !*d) return;
        int code = 0;
        window = game_window("Menu keys", true, &code);
        if (!window) return;
        // Waits for the window to become visible, at most ten seconds, and keeps the first id
        // found.
        const std::string find = "timeout 10 xdotool search --sync --onlyvisible --pid " +
                                 std::to_string(getpid()) + " | head -n 1";
        std::unique_ptr<FILE, int (*)(FILE*)> p(popen(find.c_str(), "r"), pclose);
        char buf[64] = {0};
        if (p && fgets(buf, sizeof buf, p.get())) window_id = std::stoul(buf);
        const std::string focus = "xdotool windowfocus --sync " + std::to_string(window_id) +
                                  " && xdotool mousemove --window " + std::to_string(window_id) +
                                  " 100 100";
        // Zero stands for "not found or not focused", which SetUp checks.
        if (window_id && std::system(focus.c_str()) != 0) window_id = 0;
    }
    static void TearDownTestSuite() {
        if (window) end_game(window);
        window = nullptr;
    }
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        ASSERT_TRUE(d && *d)
            << "no display: DISPLAY is not set (run under tests/rig/with-services.sh)";
        ASSERT_NE(nullptr, std::getenv("RIG_SPOKEN"))
            << "no speech record: RIG_SPOKEN is not set (run under tests/rig/with-services.sh)";
        ASSERT_NE(nullptr, window) << "no game window";
        ASSERT_NE(0u, window_id) << "the window was not found or focused";
    }

    // Calls run, pressing Enter once marker has been said (again each second, in case a key came
    // before the menu's queue).
    template <class F> auto with_enter(const std::string& marker, F run) {
        // Written by this thread and read by the key thread, hence atomic.
        std::atomic<bool> done{false};
        std::thread keys([&] {
            // Waits up to 100 times 50 ms, five seconds, and then starts pressing even if the
            // marker was never said.
            for (int i = 0; i < 100 && !spoken_contains(marker); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::string enter =
                "xdotool key --window " + std::to_string(window_id) + " Return";
            while (!done) {
                if (std::system(enter.c_str()) != 0) return;
                // One second between presses, in steps of 50 ms so that the thread ends soon after
                // done is set.
                for (int i = 0; i < 20 && !done; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
        auto result = run();
        // Must come before the join, which would otherwise wait for a loop that does not end. The
        // join in turn must come before the return, as the thread uses locals of this call by
        // reference.
        done = true;
        keys.join();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return result;
    }
    int choose(dynamic_menu& menu, unsigned int start, const std::string& marker) {
        // The same marker is handed to the menu and awaited in the speech record, which ties the
        // key press to this run.
        return with_enter(marker, [&] { return menu.run_extended("", marker, start, false); });
    }

    static ALLEGRO_DISPLAY* window;
    static unsigned long window_id;
};
ALLEGRO_DISPLAY* MenuKeys::window = nullptr;
unsigned long MenuKeys::window_id = 0;

TEST_F(MenuKeys, ResultFollowsTheChosenItemsCallback) {
    int first = 0, second = 0, fifth = 0;
    // Three items but two callbacks and two arguments: the third item is the case without a
    // callback. Positions count from 1.
    std::unique_ptr<dynamic_menu> menu(
        create_menu({"One", "Two", "Three"}, {}, {&returns_one, &returns_zero}, {&first, &second}));

    last_call = {};
    EXPECT_EQ(1, choose(*menu, 1, "callback case one"));
    EXPECT_EQ(1, last_call.count);
    EXPECT_EQ(1, last_call.position);
    EXPECT_EQ(&first, last_call.arg);

    last_call = {};
    EXPECT_EQ(-1, choose(*menu, 2, "callback case two")) << "a callback returning 0 fails the run";
    EXPECT_EQ(1, last_call.count);
    EXPECT_EQ(2, last_call.position);
    EXPECT_EQ(&second, last_call.arg);

    last_call = {};
    EXPECT_EQ(3, choose(*menu, 3, "callback case three")) << "no callback: the position";
    EXPECT_EQ(0, last_call.count);

    // Grown by a reset, the menu takes callbacks for its new positions too.
    menu->reset(false, 5);
    EXPECT_EQ(5, menu->add_item_text("Five", 5, &returns_one, &fifth));
    // Position 6 lies outside the five items the reset made, so it is refused with -1, where a
    // good position is returned as it was given.
    EXPECT_EQ(-1, menu->add_item_text("Six", 6, &returns_one, &fifth));
    last_call = {};
    EXPECT_EQ(5, choose(*menu, 5, "callback case five"));
    EXPECT_EQ(5, last_call.position);
    EXPECT_EQ(&fifth, last_call.arg);
}

TEST_F(MenuKeys, FixedCreditsScreenNamesTheGameAndReturnsOnEnter) {
    const std::string first = "Gloam Manor! brought to you by 3QX Solutions!";
    with_enter(first, [&] {
        credits(window, "Gloam Manor");
        // with_enter keeps the result in a variable, so the callable has to return something.
        return 0;
    });
    // Checked separately because Enter is pressed after five seconds even when the line was never
    // spoken, and the run would then still return.
    EXPECT_TRUE(spoken_contains(first));
}

} // namespace
