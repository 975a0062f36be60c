// The 3D sound object through OpenAL Soft's wave-file driver: where sources are heard, the shared
// buffer cache and device, and HRTF data sets chosen by index and by name.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include "binding/stack.h"
#include "corelib/audio_file/avformat.h"
#include "corelib/sound3d/sound3d.h"
#include "lua_engine.h"
#include "tests/unit/sound_files.h"
#include "tqx_namespace.h"

namespace {

using sound_files::run;

// SetUp fills these three globals, so only test bodies may read them: during static initialisation
// work is null and both strings are still empty.
sound_files::scratch* work = nullptr;
std::string tone;    // one second of 1 kHz, mono
std::string capture; // what the wave driver writes while a device is open

// OpenAL reads its configuration once, at its first call: everything is set before any test runs.
// The mix goes to a WAV file; the HRTF data sets are copies of OpenAL's own under chosen names.
class openal_setup : public testing::Environment {
  public:
    void SetUp() override {
        work = new sound_files::scratch("gloam-sound3d");
        const std::string hrtf = work->path("hrtf");
        capture = work->path("mix.wav");
        tone = work->path("tone.wav");
        // A failed ASSERT leaves SetUp at once, and googletest runs no tests after a fatal failure
        // in a global environment. No test can therefore run with a half-written configuration.
        ASSERT_TRUE(run("mkdir -p '" + hrtf + "'"));
        // The three sets hold identical data and differ only in file name, so tests tell them
        // apart by the name OpenAL reports. The index test expects them in this order: 0 is
        // IRC_1002, 1 is IRC_1003 and 2 is KEMAR.
        for (const char* name : {"IRC_1002", "IRC_1003", "KEMAR"})
            ASSERT_TRUE(
                run("cp /usr/share/openal/hrtf/default-44100.mhr '" + hrtf + "/" + name + ".mhr'"));
        // The tone must be mono, since OpenAL positions mono buffers in space and by default plays
        // stereo ones without panning by position.
        ASSERT_TRUE(run("sox -n -r 44100 -c 1 '" + tone + "' synth 1 sine 1000 gain -6"));
        const std::string conf = work->path("alsoft.conf");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before OpenAL can read it.
        std::ofstream(conf) << "[general]\ndrivers = wave\nhrtf-paths = " << hrtf
                            << "\n[wave]\nfile = " << capture << "\n";
        // The last argument 1 replaces values already in the environment, so settings on the host
        // machine cannot send the mix elsewhere.
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    // Runs after the last test. Nothing may call work->path() after this point.
    void TearDown() override {
        delete work;
        work = nullptr;
    }
};
// This initialiser runs before main, which registers the environment in time for RUN_ALL_TESTS.
// Googletest takes ownership of the object, so it must not be deleted here.
testing::Environment* const setup = testing::AddGlobalTestEnvironment(new openal_setup);

// Blocks the test thread for real time, while OpenAL mixes on a thread of its own. The sound only
// advances if the test really waits.
void pause_for(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// The device is reached through the current context, because the tests hold no handle of their
// own. The result is null when no context is current, so the HRTF queries below belong where a
// sound3d is alive.
ALCdevice* open_device() {
    ALCcontext* c = alcGetCurrentContext();
    return c ? alcGetContextsDevice(c) : nullptr;
}

std::string hrtf_in_use() {
    const ALCchar* name = alcGetString(open_device(), ALC_HRTF_SPECIFIER_SOFT);
    // A std::string cannot be built from a null pointer, so a query without an answer becomes the
    // empty string.
    return name ? name : "";
}

bool hrtf_on() {
    // The value starts as off, so a query that writes nothing is read as HRTF off.
    ALCint on = ALC_FALSE;
    alcGetIntegerv(open_device(), ALC_HRTF_SOFT, 1, &on);
    return on == ALC_TRUE;
}

// What one call printed on standard output.
template <class F> std::string printed(F&& call) {
    // Googletest allows one standard output capture at a time, so calls to printed cannot be
    // nested. An EXPECT that fails inside the call prints there too, and its message then ends up
    // in the returned text.
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

// Both values are in decibels. A channel of pure silence is -INFINITY, which the HRTF test relies
// on.
struct levels {
    double left, right;
};

// Runs scene while the tone plays, then lets the object go, which closes the device and
// completes the wave file, and measures each channel of what was mixed.
template <class F> levels heard(F&& scene) {
    {
        // This must be the only sound3d alive: if a caller held another one, the device would stay
        // open after the block and the wave file would not be complete when it is read.
        sound3d s;
        EXPECT_TRUE(s.load(tone));
        // The scene runs after the object has opened the device, which the static listener and
        // HRTF calls need, and before play, so the first mixed samples already have the right
        // position.
        scene(s);
        EXPECT_TRUE(s.play());
        // Half the length of the one-second tone, so the source does not run out during the wait.
        pause_for(0.5);
    }
    EXPECT_EQ(alcGetCurrentContext(), nullptr) << "the device should close with its last sound";
    sound_files::wav w;
    EXPECT_TRUE(sound_files::read_wav(capture, w));
    EXPECT_EQ(w.channels, 2);
    // 44100 / 5 is 8820 frames, or 0.2 s at 44.1 kHz. The 0.5 s wait would give about 22050, so
    // there is a wide margin for start-up delay while an almost empty file still fails.
    EXPECT_GT(w.frames(), 44100u / 5);
    return {sound_files::rms_db(w, 0), sound_files::rms_db(w, 1)};
}

TEST(Sound3d, WhereTheSourceIsHeard) {
    struct Case {
        const char* name;
        float listener[3];
        float facing[3];
        float up[3];
        float source[3];
        // The listener's right is facing x up. For (0,0,-1) x (0,1,0) and for (0,1,0) x (0,0,1) it
        // is +x, so a source at x = -1 is on the left. For (0,-1,0) x (0,0,1) it is -x, which puts
        // the same source on the right. With the listener at x = -2, the source lies at +1
        // relative to it, again on the right.
        bool left_louder;
    };
    // OpenAL's own default listener faces -z with +y up; the game faces +y with +z up.
    const Case cases[] = {
        {"source at x = -1", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}, true},
        {"source at x = +1", {0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}, false},
        {"facing +y with +z up, source at x = -1",
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 1},
         {-1, 0, 0},
         true},
        {"turned to face -y, source at x = -1",
         {0, 0, 0},
         {0, -1, 0},
         {0, 0, 1},
         {-1, 0, 0},
         false},
        {"listener moved to x = -2, source at x = -1",
         {-2, 0, 0},
         {0, 0, -1},
         {0, 1, 0},
         {-1, 0, 0},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens and closes its own device, so every row sets listener position,
        // orientation and source in full and depends on no other row.
        const levels l = heard([&](sound3d& s) {
            EXPECT_TRUE(sound3d::set_listener_coords(c.listener[0], c.listener[1], c.listener[2]));
            EXPECT_TRUE(sound3d::set_listener_ori(c.facing[0], c.facing[1], c.facing[2], c.up[0],
                                                  c.up[1], c.up[2]));
            EXPECT_TRUE(s.set_coords(c.source[0], c.source[1], c.source[2]));
        });
        const double louder = c.left_louder ? l.left : l.right;
        const double quieter = c.left_louder ? l.right : l.left;
        // Rules out a mix that is silent on both sides. The tone peaks at -6 dB, which for a sine
        // is about -9 dB RMS, well above this floor.
        EXPECT_GT(louder, -30.0);
        // When panning leaves the far channel empty, quieter is -INFINITY and the difference is
        // +INFINITY, which still passes.
        EXPECT_GT(louder - quieter, 6.0) << "left " << l.left << " dB, right " << l.right << " dB";
    }
}

TEST(Sound3d, UnloadedObjectRefusesEverything) {
    sound3d s;
    EXPECT_FALSE(s.is_active());
    bool results[2];
    // Only play and set_coords report the refusal on standard output. The members in the quiet
    // block below refuse by their return value alone.
    EXPECT_EQ(printed([&] { results[0] = s.play(); }), "not active!");
    EXPECT_EQ(printed([&] { results[1] = s.set_coords(1, 2, 3); }), "not active for coords!");
    EXPECT_FALSE(results[0]);
    EXPECT_FALSE(results[1]);
    const std::string quiet = printed([&] {
        float x, y, z;
        EXPECT_FALSE(s.stop());
        EXPECT_FALSE(s.pause());
        EXPECT_FALSE(s.set_loops(true));
        EXPECT_FALSE(s.get_loops());
        EXPECT_FALSE(s.get_playing());
        EXPECT_FALSE(s.get_paused());
        EXPECT_FALSE(s.set_velocity(1, 0, 0));
        EXPECT_FALSE(s.set_direction(1, 0, 0));
        EXPECT_FALSE(s.get_coords(&x, &y, &z));
    });
    EXPECT_EQ(quiet, "");
}

TEST(Sound3d, LoadedObjectPlaysPausesLoopsAndStops) {
    sound3d s;
    ASSERT_TRUE(s.load(tone));
    EXPECT_TRUE(s.is_active());
    // Looping is switched on before play, so the tone cannot end by itself and make the playing
    // checks depend on timing.
    EXPECT_TRUE(s.set_loops(true));
    EXPECT_TRUE(s.get_loops());
    EXPECT_TRUE(s.set_coords(1.5f, -2, 0.25f));
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(s.get_coords(&x, &y, &z));
    // 1.5, -2 and 0.25 are exact in binary floating point, so plain equality holds after the round
    // trip.
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, -2.0f);
    EXPECT_EQ(z, 0.25f);
    EXPECT_TRUE(s.play());
    EXPECT_TRUE(s.get_playing());
    EXPECT_TRUE(s.pause());
    EXPECT_TRUE(s.get_paused());
    // Paused and playing exclude each other, and after stop both are false.
    EXPECT_FALSE(s.get_playing());
    EXPECT_TRUE(s.stop());
    EXPECT_FALSE(s.get_playing());
    EXPECT_FALSE(s.get_paused());
}

TEST(Sound3d, FailedLoadSaysSoAndKeepsWhatWasLoaded) {
    const std::string missing = work->path("missing.wav");
    sound3d fresh;
    // A failed load writes to both streams: the reason goes to standard error and "Error!" to
    // standard output. Each needs its own capture.
    testing::internal::CaptureStderr();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(fresh.load(missing)); }), "Error!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open file '" + missing + "'\n");
    EXPECT_FALSE(fresh.is_active());

    sound3d loaded;
    ASSERT_TRUE(loaded.load(tone));
    testing::internal::CaptureStderr();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(loaded.load(missing)); }), "Error!");
    // The text was checked above, but the capture still has to be ended, or standard error would
    // stay redirected for the tests that follow.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(loaded.is_active());
    // Playing shows that the earlier buffer is still attached, which is_active alone would not
    // prove.
    EXPECT_TRUE(loaded.play());
}

TEST(Sound3d, ObjectsShareOneDecodeUntilTheLastOneCloses) {
    // The file is removed after the first load: only the cache can serve the later ones.
    const std::string shared = work->path("shared.wav");
    ASSERT_TRUE(run("cp '" + tone + "' '" + shared + "'"));
    {
        // Held by pointer so that it can be destroyed in the middle of the block, while second is
        // still playing.
        std::unique_ptr<sound3d> first(new sound3d);
        ASSERT_TRUE(first->load(shared));
        ASSERT_EQ(std::remove(shared.c_str()), 0);
        sound3d second;
        EXPECT_TRUE(second.load(shared));
        EXPECT_TRUE(first->play());
        EXPECT_TRUE(second.play());
        EXPECT_TRUE(first->get_playing());
        EXPECT_TRUE(second.get_playing());
        // One object going leaves the device and the buffer to the other.
        first.reset();
        EXPECT_TRUE(second.get_playing());
        // The object that decoded the file is gone by now, so this load shows that the cache entry
        // outlives its creator as long as the device stays open.
        sound3d third;
        EXPECT_TRUE(third.load(shared));
    }
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    // The next object opens a new device, whose cache starts empty: the file must be decoded
    // again, and it is gone.
    sound3d next;
    // Nothing has been loaded yet: constructing a sound3d is enough to open the device.
    EXPECT_NE(alcGetCurrentContext(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(printed([&] { EXPECT_FALSE(next.load(shared)); }), "Error!");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not open file '" + shared + "'\n");
}

// The bytes of the one buffer a fresh device holds (0 if it holds none or several).
long long only_buffer_bytes() {
    ALuint found = 0;
    for (ALuint name = 1; name < 256; ++name) {
        if (!alIsBuffer(name)) continue;
        if (found) return 0;
        found = name;
    }
    ALint bytes = 0;
    if (found) alGetBufferi(found, AL_SIZE, &bytes);
    return bytes;
}

// Rewrites the total sample count in a FLAC file's stream header (the low 36 bits of the eight
// bytes from offset 18), as a damaged or hand-edited file may state a length it does not hold.
bool state_flac_length(const std::string& file, unsigned long long total) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char b[8];
    if (!f.seekg(18).read(reinterpret_cast<char*>(b), 8)) return false;
    unsigned long long v = 0;
    for (unsigned char c : b)
        v = v << 8 | c;
    v = (v & ~((1ULL << 36) - 1)) | total;
    for (int i = 7; i >= 0; --i, v >>= 8)
        b[i] = static_cast<unsigned char>(v & 0xff);
    return static_cast<bool>(f.seekp(18).write(reinterpret_cast<char*>(b), 8));
}

TEST(Sound3d, BufferHoldsExactlyTheDecodedSamples) {
    // Long files are decoded straight into OpenAL's storage, sized from what the container says;
    // where that is wrong the buffer must still end where the samples end.
    struct Case {
        const char* name;
        const char* make;         // a shell command writing FILE
        long long stated_samples; // written into the FLAC header afterwards, if above 0
    };
    const Case cases[] = {
        {"WAV (its length is not planned on)", "sox -n -r 44100 -c 1 FILE.wav synth 1 sine 500", 0},
        {"stereo Ogg Opus at 48 kHz",
         "ffmpeg -v error -f lavfi -i sine=f=500:d=1.5 -ac 2 -ar 48000 -c:a libopus FILE.ogg", 0},
        {"FLAC of its stated length", "sox -n -r 44100 -c 2 FILE.flac synth 1 sine 500", 0},
        {"FLAC whose header claims twice its samples",
         "sox -n -r 44100 -c 2 FILE.flac synth 1 sine 500", 88200},
        {"FLAC whose header claims half its samples",
         "sox -n -r 44100 -c 1 FILE.flac synth 1 sine 500", 22050},
        {"FLAC of a few frames", "sox -n -r 44100 -c 1 FILE.flac synth 0.0002 sine 500", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = c.make;
        const size_t at = command.find("FILE");
        const size_t dot = command.find(' ', at);
        const std::string file =
            work->path("exact" + std::to_string(++n) + command.substr(at + 4, dot - at - 4));
        command.replace(at, dot - at, "'" + file + "'");
        ASSERT_TRUE(run(command));
        if (c.stated_samples > 0) {
            ASSERT_TRUE(state_flac_length(file, static_cast<unsigned long long>(c.stated_samples)));
        }
        double* data = nullptr;
        int frames = 0;
        int channels = 0;
        ASSERT_EQ(decode_audio_file(file.c_str(), &data, &frames, &channels, false), 0);
        std::free(data);
        {
            sound3d s;
            ASSERT_TRUE(s.load(file));
            EXPECT_EQ(only_buffer_bytes(), static_cast<long long>(frames) * channels *
                                               static_cast<long long>(sizeof(double)));
        }
        EXPECT_EQ(alcGetCurrentContext(), nullptr);
    }
}

TEST(Sound3d, HrtfByName) {
    // One looping sound keeps the same device open through the whole table, so HRTF state carries
    // over from row to row.
    sound3d s;
    ASSERT_TRUE(s.load(tone));
    ASSERT_TRUE(s.set_loops(true));
    ASSERT_TRUE(s.play());
    EXPECT_FALSE(hrtf_on()) << "a file device starts without HRTF";

    // With a non-empty name, set_hrtf first prints each data set name without separators, then
    // searches, so this text comes before any error message.
    const std::string names = "IRC_1002IRC_1003KEMAR";
    struct Case {
        const char* name;
        bool on;
        const char* text;
        bool result;
        std::string output;
        bool hrtf_after;
        const char* data_set_after; // checked while HRTF is on
    };
    // The order of the rows matters. "IRC_10" matches IRC_1002 and then IRC_1003, and the later
    // match is used. The failing rows after "KEM" still expect KEMAR, because a name that is not
    // found changes nothing, even when the request was to switch off.
    const Case cases[] = {
        {"exact name", true, "IRC_1003", true, names, true, "IRC_1003"},
        {"the last of several matches wins", true, "IRC_10", true, names, true, "IRC_1003"},
        {"a part of a name", true, "1002", true, names, true, "IRC_1002"},
        {"the last name", true, "KEM", true, names, true, "KEMAR"},
        {"names are matched case by case", true, "irc_1003", false,
         names + "Couldn't find table!\n", true, "KEMAR"},
        {"no name contains the text", true, "IRC_1059", false, names + "Couldn't find table!\n",
         true, "KEMAR"},
        {"off needs a name that is found", false, "IRC_1059", false,
         names + "Couldn't find table!\n", true, "KEMAR"},
        {"off with a name that is found", false, "IRC_1002", true, names, false, ""},
        {"empty name turns HRTF on without naming a set", true, "", true, "", true, "IRC_1002"},
        {"empty name turns HRTF off", false, "", true, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check below cannot pass unless the
        // call assigned it.
        bool result = !c.result;
        EXPECT_EQ(printed([&] { result = sound3d::set_hrtf(c.on, std::string(c.text)); }),
                  c.output);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(hrtf_on(), c.hrtf_after);
        if (c.hrtf_after) {
            EXPECT_EQ(hrtf_in_use(), c.data_set_after);
        }
        // The reset keeps the source and its buffer: the sound goes on.
        EXPECT_TRUE(s.get_playing());
    }
}

TEST(Sound3d, HrtfByIndex) {
    // No file is loaded: HRTF belongs to the device, which the bare object already holds open.
    sound3d s;
    struct Case {
        const char* name;
        bool on;
        int index;
        bool hrtf_after;
        const char* data_set_after;
    };
    // The index counts the sets in the order in which the name search prints them. A negative
    // index names no set, so OpenAL picks one, here the first.
    const Case cases[] = {
        {"third set", true, 2, true, "KEMAR"},
        {"first set", true, 0, true, "IRC_1002"},
        {"second set", true, 1, true, "IRC_1003"},
        {"off", false, 1, false, ""},
        {"negative index: on, OpenAL's choice", true, -1, true, "IRC_1002"},
        {"negative index: off", false, -1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool result = false;
        // Unlike the search by name, selecting by index prints nothing when it succeeds.
        EXPECT_EQ(printed([&] { result = sound3d::set_hrtf(c.on, c.index); }), "");
        EXPECT_TRUE(result);
        EXPECT_EQ(hrtf_on(), c.hrtf_after);
        if (c.hrtf_after) {
            EXPECT_EQ(hrtf_in_use(), c.data_set_after);
        }
    }
}

TEST(Sound3d, HrtfIsHeardAndForgottenWithTheDevice) {
    // Plain stereo panning puts a source at x = -1 in the left channel alone; HRTF filtering
    // lets the far ear hear it too, more quietly.
    const levels plain = heard([](sound3d& s) { s.set_coords(-1, 0, 0); });
    // Equality with -INFINITY demands that the right channel holds nothing but zero samples.
    EXPECT_EQ(plain.right, -INFINITY);
    const levels filtered = heard([](sound3d& s) {
        // Index 1 is IRC_1003. The request is made before play, so the whole tone is filtered.
        EXPECT_TRUE(sound3d::set_hrtf(true, 1));
        s.set_coords(-1, 0, 0);
    });
    EXPECT_GT(filtered.right, -60.0);
    EXPECT_GT(filtered.left - filtered.right, 3.0);

    // That device is closed; a new one starts without the HRTF request.
    sound3d s;
    EXPECT_FALSE(hrtf_on());
}

TEST(Sound3d, HrtfAndListenerWithTheDeviceClosed) {
    // Even an unloaded sound3d would open the device, so none may be alive in this test.
    ASSERT_EQ(alcGetCurrentContext(), nullptr);
    bool results[3] = {true, true, true};
    EXPECT_EQ(printed([&] { results[0] = sound3d::set_hrtf(true, 0); }),
              "Error, hrtf not present!\n");
    // A non-empty name lists the tables first and stops at finding none. The empty name skips that
    // search and ends in the same message as an index.
    EXPECT_EQ(printed([&] { results[1] = sound3d::set_hrtf(true, std::string("IRC")); }),
              "0 hrtf tables!\n");
    EXPECT_EQ(printed([&] { results[2] = sound3d::set_hrtf(false, std::string("")); }),
              "Error, hrtf not present!\n");
    for (bool r : results)
        EXPECT_FALSE(r);
    EXPECT_FALSE(sound3d::set_listener_coords(1, 2, 3));
    EXPECT_FALSE(sound3d::set_listener_ori(0, 1, 0, 0, 0, 1));
}

TEST(Sound3d, ScriptsReachTheMembersAsPublished) {
    // Scripts cannot make a sound3d; the engine's helpers hand theirs over as a plain reference.
    LuaEngine engine;
    std::vector<std::string> args;
    key_codes keys;
    // The key table is filled before register_tqx receives it.
    fill_key_codes(keys);
    register_tqx(engine.L(), args, keys);
    sound3d s;
    ASSERT_TRUE(s.load(tone));
    binding::push(engine.L(), &s);
    lua_setglobal(engine.L(), "s");

    // Error level 2 makes a failed check report the script line that called it. The first failure
    // ends the script, so later checks may build on the state left by earlier ones, such as loops
    // staying on.
    const char* script = R"(
        local function check(v, what) if not v then error(what, 2) end end
        check(not pcall(tqx.sound3d), "tqx.sound3d() must fail")
        check(s.active == true, "active")
        check(s:set_coords(0.5, 1, 0) == true, "set_coords")
        check(s.loops == false, "loops starts off")
        s.loops = true
        check(s.loops == true, "loops after writing it")
        check(s:play() == true and s.playing == true and s.paused == false, "play")
        check(s:pause() == true and s.paused == true and s.playing == false, "pause")
        check(s:stop() == true and s.playing == false, "stop")
        check(s:set_velocity(0, 0, 0) == true, "set_velocity")
        check(s:set_direction(0, 1, 0) == true, "set_direction")
        check(s:set_listener_coords(1, 2, 3) == true, "set_listener_coords")
        check(s:set_listener_ori(0, 1, 0, 0, 0, 1) == true, "set_listener_ori")
        check(s:set_hrtf(true, "IRC_1003") == true, "set_hrtf")
        for _, name in ipairs({"active", "playing", "paused"}) do
            check(not pcall(function() s[name] = false end), name .. " is read-only")
        end
        for _, name in ipairs({"get_coords", "get_velocity", "get_direction"}) do
            check(s[name] == nil, name .. " is not published")
        end
        check(s:load("no such file") == false and s.active == true, "a failed load")
    )";
    // The script's HRTF search and failed load both print. Their text is dropped, and both
    // captures end before the ASSERT so that its own message stays visible.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = luaL_dostring(engine.L(), script);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    // A status other than 0 means that the error message is on top of the Lua stack.
    ASSERT_EQ(status, 0) << lua_tostring(engine.L(), -1);

    // The listener and HRTF calls reached the shared state, whichever object they came through.
    float x = 0, y = 0, z = 0;
    // Reads the current context directly, which is still open because s is alive.
    alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // The six values are the facing vector followed by the up vector, so (0,1,0) and (0,0,1) put
    // their ones at index 1 and index 5.
    EXPECT_EQ(orientation[1], 1.0f);
    EXPECT_EQ(orientation[5], 1.0f);
    EXPECT_EQ(hrtf_in_use(), "IRC_1003");
    float sx = 0, sy = 0, sz = 0;
    EXPECT_TRUE(s.get_coords(&sx, &sy, &sz));
    EXPECT_EQ(sx, 0.5f);
    // The script switched looping on before stop, the HRTF change and the failed load, and none of
    // them cleared it.
    EXPECT_TRUE(s.get_loops());
}

} // namespace
