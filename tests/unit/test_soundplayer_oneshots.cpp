// Engine-owned one-shots: play_sound keeps them in sounds_vec while they play, the next call
// sweeps the finished ones, and sound_cleanup frees the rest.
// Needs the test services.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include "corelib/allegro_stuff/sound.h"
#include "corelib/soundplayer/soundplayer.h"

namespace {

class OneShots : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/oneshots.XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        blip = folder + "/blip.wav";
        const std::string cmd = "sox -n -r 44100 -c 1 -b 16 " + blip + " synth 0.2 sine 440";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // The probe is destroyed when SetUp returns, so it does not add to the object count that
        // the test later expects to be 0.
        sound probe;
        ASSERT_TRUE(probe.load(blip, "default"))
            << "no audio output: no PulseAudio sink (run under tests/rig/with-services.sh)";
    }
    // Runs after a failed test as well, and a second time after the test's own sound_cleanup, so
    // cleanup has to accept an empty list. The sounds are released before their folder is removed.
    void TearDown() override {
        sound_cleanup();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder, blip;
};

TEST_F(OneShots, FinishedOnesAreSweptByTheNextCallAndTheRestAtCleanup) {
    // Each blip lasts 0.2 s, so the loop has to finish within that time, or a later call would
    // already sweep the first ones.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(play_sound(blip));
    EXPECT_EQ(sounds_vec.size(), 10u) << "all ten kept while they play";
    // Longer than one blip, so all ten have ended by the next call.
    al_rest(0.5);
    ASSERT_TRUE(play_sound(blip));
    EXPECT_EQ(sounds_vec.size(), 1u) << "the finished ten are swept, the new one stays";
    EXPECT_TRUE(sounds_vec.front()->is_playing());

    EXPECT_FALSE(play_sound(folder + "/missing.wav"));
    EXPECT_EQ(sounds_vec.size(), 1u) << "a failed play adds nothing and sweeps nothing";

    sound_cleanup();
    EXPECT_TRUE(sounds_vec.empty()) << "cleanup frees the one still playing";
    EXPECT_EQ(sound::sounds, 0) << "no sound object is left";
    EXPECT_EQ(sound::voice, nullptr) << "and with the last one the audio graph is gone";
    EXPECT_TRUE(sound::samples.empty());
}

} // namespace
