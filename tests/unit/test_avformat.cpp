// The whole-file decoder against the ffmpeg command line, on files made here with sox and ffmpeg.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corelib/audio_file/avformat.h"
#include "tests/unit/sound_files.h"

namespace {

using sound_files::run;

// The decoder hands over its samples as a bare double* that free releases. unique_ptr's default
// deleter would call delete on it instead, and the two must not be mixed.
struct free_deleter {
    void operator()(double* p) const { std::free(p); }
};

// One call's outcome. size counts frames, so data holds size * channels doubles. result starts at
// -1, the value the failure test expects from a failed call.
struct decoded {
    int result = -1;
    std::unique_ptr<double, free_deleter> data;
    int size = 0;
    int channels = 0;
    std::string errors; // what the call wrote to standard error
};

// Wraps decode_audio_file so that a test gets the buffer, the counts and the messages in one
// value. GoogleTest allows one stderr capture at a time, so call this outside any other capture.
decoded decode(const std::string& path) {
    decoded d;
    double* data = nullptr;
    testing::internal::CaptureStderr();
    d.result = decode_audio_file(path.c_str(), &data, &d.size, &d.channels);
    d.errors = testing::internal::GetCapturedStderr();
    // Takes ownership of the buffer. Null is fine here: a file with no samples succeeds and still
    // leaves data null.
    d.data.reset(data);
    return d;
}

// All files live in one folder made once for the whole program.
sound_files::scratch* files = nullptr;
// Builds a path in the shared folder. files is null outside the Decoder suite, so call this from a
// Decoder test and not from a static initializer.
std::string file(const std::string& name) {
    return files->path(name);
}

// Tests in this suite share one folder, so a file made by one test is still there for the next.
// Give new files names of their own unless overwriting is harmless.
class Decoder : public testing::Test {
  protected:
    static void SetUpTestSuite() { files = new sound_files::scratch("gloam-decoder"); }
    // Clears the pointer as well as deleting the folder object. GoogleTest sets the suite up again
    // when tests are repeated in one run, and a new folder object is then made.
    static void TearDownTestSuite() {
        delete files;
        files = nullptr;
    }
};

// How each test file is made: a shell command run in the scratch folder.
std::string make(const std::string& command) {
    // The command ends up inside single quotes, so it must not contain a single quote itself. The
    // folder is in double quotes and may contain spaces. Because of the &&, the command does not
    // run in the wrong folder if cd fails.
    return "sh -c 'cd \"" + files->dir() + "\" && " + command + "'";
}

// -nostdin keeps ffmpeg from reading the test's own input, and with it there is nobody to answer
// an overwrite question, so -y is needed when a file already exists.
const char* const ffmpeg = "ffmpeg -nostdin -v error -y";
// This test picture has no end of its own. A command that uses it must set a limit, as the ones
// here do with -t or -frames:v 1; otherwise ffmpeg would not finish.
const char* const video = "-f lavfi -i testsrc=size=64x48:rate=10";

// One file to make and what decoding it must give. channels is the decoder's output count, not the
// file's: the 5.1 file has six channels and expects 2. It also turns the reference's sample count
// into frames.
struct Case {
    const char* name;
    const char* file;
    std::string command; // makes the file
    int channels;
    int frames;            // its length at 44100 Hz
    int frames_tolerance;  // codec padding and the resampler's rounding at the ends
    const char* cli_extra; // options the command line needs to deliver what the decoder does
};

// The decoder and the command line use the same libraries: counts may differ by a couple of
// frames of rounding, samples only by float noise far below audibility.
constexpr int cli_frames_tolerance = 2;
// One step of a 16-bit sample is 1/32768, about 3e-5, so this limit is some thirty times finer
// than the smallest step in the 16-bit files.
constexpr double cli_sample_tolerance = 1e-6;

std::vector<Case> cases() {
    const std::string f = ffmpeg;
    const std::string v = video;
    // Frame counts are seconds times 44100: the two-second Opus file has 96000 frames at 48000 Hz
    // and must give 88200. Rows that need no resampling and have no lossy codec allow a difference
    // of 0; resampled rows allow 2. MP3 allows 1152, the length of one of its frames. The row with
    // two audio streams puts mono first and stereo second, so the channel count alone shows which
    // stream was taken.
    return {
        {"mono WAV at 44100 Hz", "mono44.wav",
         "sox -n -r 44100 -c 1 -b 16 mono44.wav synth 1 sine 440 gain -3", 1, 44100, 0, ""},
        {"stereo WAV, tone left, silence right", "stereo44.wav",
         "sox -D -n -r 44100 -c 2 -b 16 stereo44.wav synth 1 sine 440 gain -3 remix 1 0", 2, 44100,
         0, ""},
        {"stereo WAV at 48000 Hz", "stereo48.wav",
         "sox -n -r 48000 -c 2 -b 16 stereo48.wav synth 1 sine 440 sine 660 gain -3", 2, 44100, 2,
         ""},
        {"mono WAV at 22050 Hz keeps its end", "mono22.wav",
         "sox -n -r 22050 -c 1 -b 16 mono22.wav synth 1 sine 440 gain -3", 1, 44100, 2, ""},
        {"Ogg Opus", "tone.opus",
         f + " -f lavfi -i sine=f=440:sample_rate=48000:duration=2 -ac 2 -c:a libopus tone.opus", 2,
         88200, 2, ""},
        {"Ogg Vorbis", "tone.ogg",
         f + " -f lavfi -i sine=f=440:sample_rate=44100:duration=2 -ac 2 -c:a libvorbis tone.ogg",
         2, 88200, 2, ""},
        {"FLAC", "tone.flac",
         f + " -f lavfi -i sine=f=440:sample_rate=44100:duration=2 -ac 2 tone.flac", 2, 88200, 0,
         ""},
        {"MP3", "tone.mp3",
         f + " -f lavfi -i sine=f=440:sample_rate=44100:duration=2 -ac 2 -c:a libmp3lame tone.mp3",
         2, 88200, 1152, ""},
        {"video first, audio second", "video.mkv",
         f + " " + v + " -f lavfi -i sine=f=440:sample_rate=48000 -t 2 -map 0:v -map 1:a " +
             "-c:v mpeg4 -c:a pcm_s16le video.mkv",
         1, 88200, 2, ""},
        {"the first audio stream, not the widest", "two_audio.mkv",
         f + " " + v + " -f lavfi -i sine=f=440 -f lavfi -i sine=f=880 -t 1 " +
             "-map 0:v -map 1:a -map 2:a -c:v mpeg4 -c:a pcm_s16le -ac:a:0 1 -ac:a:1 2 " +
             "two_audio.mkv",
         1, 44100, 2, ""},
        {"5.1 WAV mixed down to stereo", "surround.wav",
         "sox -n -r 44100 -c 6 -b 16 surround.wav synth 1 sine 100 sine 200 sine 300 sine 400 "
         "sine 500 sine 600 gain -10",
         2, 44100, 0, "-ac 2"},
    };
}

// Makes each file, lets ffmpeg decode it to raw doubles, then compares the decoder's count and
// samples with that reference. An ASSERT that fails ends the whole test, so later rows are not
// tried.
TEST_F(Decoder, MatchesTheCommandLine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.file);
        ASSERT_TRUE(run(make(c.command))) << "could not make " << c.file;
        const std::string ref = path + ".f64";
        // -map 0:a:0 names the first audio stream. Left to itself, ffmpeg prefers the audio stream
        // with the most channels and would pick the stereo one in two_audio.mkv. The output is
        // little-endian 64-bit floats with no header, so the file is nothing but samples.
        ASSERT_TRUE(run(std::string(ffmpeg) + " -i '" + path + "' -map 0:a:0 -f f64le -ar 44100 " +
                        c.cli_extra + " '" + ref + "'"));
        const std::vector<double> expected = sound_files::read_f64le(ref);

        const decoded d = decode(path);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.errors, "");
        // The steps below divide and multiply by the channel count. With a wrong count the
        // comparison would pair samples of different channels, so this one stops the test.
        ASSERT_EQ(d.channels, c.channels);
        EXPECT_NEAR(d.size, c.frames, c.frames_tolerance);
        // The reference is a flat list of samples. For stereo, 176400 values make 88200 frames.
        const int cli_frames = static_cast<int>(expected.size()) / c.channels;
        EXPECT_NEAR(d.size, cli_frames, cli_frames_tolerance);

        ASSERT_NE(d.data, nullptr);
        // The two lengths may differ by a frame or two, so the comparison stops at the shorter one
        // and reads past neither buffer. A larger difference has already been reported by the
        // length checks above.
        const size_t common = std::min(expected.size(), static_cast<size_t>(d.size) * c.channels);
        // Keeps the largest difference and checks it once after the loop, so a bad file gives one
        // failure with a useful number instead of thousands.
        double worst = 0;
        for (size_t i = 0; i < common; ++i)
            worst = std::max(worst, std::abs(d.data.get()[i] - expected[i]));
        EXPECT_LE(worst, cli_sample_tolerance);
    }
}

// Mono at 44100 Hz needs neither resampling nor mixing, so nothing may alter the samples and the
// comparison can be exact, with no tolerance.
TEST_F(Decoder, MonoAt44100KeepsTheSamplesExactly) {
    // 16-bit samples become exactly sample / 32768: compare with the raw integers sox writes.
    const std::string wav = file("exact.wav");
    const std::string raw = file("exact.s16");
    ASSERT_TRUE(run(make("sox -n -r 44100 -c 1 -b 16 exact.wav synth 0.5 sine 300 gain -1")));
    // The integers are taken from the finished WAV and not from a second synth run, so any
    // rounding or dither sox applied is the same in both files.
    ASSERT_TRUE(run("sox '" + wav + "' -t s16 -e signed -b 16 -L '" + raw + "'"));
    const std::string bytes = sound_files::read_all(raw);
    const decoded d = decode(wav);
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.channels, 1);
    // Two bytes per mono frame: half a second gives 22050 frames and 44100 bytes. Equal lengths
    // also keep the loop inside both buffers.
    ASSERT_EQ(static_cast<size_t>(d.size), bytes.size() / 2);
    for (int i = 0; i < d.size; ++i) {
        int16_t s;
        // Copying the bytes avoids reading an int16_t through a char pointer. The file was written
        // with -L, so this matches on a little-endian host.
        std::memcpy(&s, bytes.data() + 2 * i, 2);
        // Dividing by a power of two is exact in a double, which makes plain equality correct
        // here: 16384 gives 0.5 and -32768 gives -1.0.
        ASSERT_EQ(d.data.get()[i], s / 32768.0) << "at frame " << i;
    }
}

TEST_F(Decoder, StereoIsInterleavedLeftThenRight) {
    // remix 1 0 puts the tone in the first channel and silence in the second. -D turns dither off;
    // with dither the silent channel would carry faint noise and could not be compared with
    // exactly zero.
    ASSERT_TRUE(
        run(make("sox -D -n -r 44100 -c 2 -b 16 lr.wav synth 1 sine 440 gain -3 remix 1 0")));
    const decoded d = decode(file("lr.wav"));
    ASSERT_EQ(d.result, 0);
    ASSERT_EQ(d.channels, 2);
    double left = 0, right = 0;
    // Frame i has its left sample at 2 * i and its right sample at 2 * i + 1. Swapped channels
    // would put the tone in right; planar data would put it in both.
    for (int i = 0; i < d.size; ++i) {
        left = std::max(left, std::abs(d.data.get()[2 * i]));
        right = std::max(right, std::abs(d.data.get()[2 * i + 1]));
    }
    // A full-scale sine lowered by 3 dB peaks near 0.71, so 0.5 shows that the tone is there
    // without depending on its exact level.
    EXPECT_GT(left, 0.5);
    EXPECT_EQ(right, 0.0);
}

TEST_F(Decoder, LowRateFileKeepsItsLastMilliseconds) {
    // A 22050 Hz tone to its very end: the final 10 ms must still carry the tone.
    ASSERT_TRUE(run(make("sox -n -r 22050 -c 1 -b 16 tail.wav synth 1 sine 440 gain -3")));
    const decoded d = decode(file("tail.wav"));
    ASSERT_EQ(d.result, 0);
    // 22050 input frames become 44100, less at most two for rounding. It must be an ASSERT,
    // because the loop below starts at d.size - 441 and would index before the buffer for a very
    // short result.
    ASSERT_GE(d.size, 44100 - 2);
    double peak = 0;
    // 441 frames are 10 ms at 44100 Hz. The last 20 are left out, since the resampler's output may
    // fade at the very edge. What remains spans about four periods of 440 Hz, enough to hit a
    // peak.
    for (int i = d.size - 441; i < d.size - 20; ++i)
        peak = std::max(peak, std::abs(d.data.get()[i]));
    EXPECT_GT(peak, 0.5);
}

// -t 0 writes a WAV with a format header and no samples. That counts as success, so a caller must
// look at result, not at data, to tell an empty file from a failed one.
TEST_F(Decoder, FileWithoutAudioPacketsGivesAnEmptyResult) {
    ASSERT_TRUE(run(make(std::string(ffmpeg) +
                         " -f lavfi -i anullsrc=r=44100:cl=mono -t 0 -c:a pcm_s16le empty.wav")));
    const decoded d = decode(file("empty.wav"));
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.data, nullptr);
    EXPECT_EQ(d.size, 0);
    // The channel count comes from the stream's description, so it is known even though nothing
    // was decoded.
    EXPECT_EQ(d.channels, 1);
    EXPECT_EQ(d.errors, "");
}

TEST_F(Decoder, FileCutInHalfGivesWhatCameBeforeTheCut) {
    const std::string ff = ffmpeg;
    // whole is the name of the complete file; the damaged copy gets the same name with .half
    // added.
    struct Cut {
        const char* name;
        const char* whole;
        std::string command;
    };
    const Cut cuts[] = {
        {"FLAC", "cut.flac",
         ff + " -f lavfi -i sine=f=440:sample_rate=44100:duration=4 -ac 2 cut.flac"},
        {"MP3", "cut.mp3",
         ff + " -f lavfi -i sine=f=440:sample_rate=44100:duration=4 -ac 2 -c:a libmp3lame "
              "cut.mp3"},
        {"Ogg Opus", "cut.opus",
         ff + " -f lavfi -i sine=f=440:sample_rate=48000:duration=4 -ac 2 -c:a libopus cut.opus"},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        const std::string whole = file(c.whole);
        const std::string half = whole + ".half";
        ASSERT_TRUE(run(make(c.command)));
        // Copies the first half of the file's bytes, rounded down. The cut falls wherever it may,
        // so it can land in the middle of a packet.
        ASSERT_TRUE(run("sh -c 'head -c $(( $(stat -c %s \"" + whole + "\") / 2 )) \"" + whole +
                        "\" > \"" + half + "\"'"));
        const std::string ref = half + ".f64";
        // The command line fails on the damage too, after writing what it decoded before it.
        run(std::string(ffmpeg) + " -i '" + half + "' -map 0:a:0 -f f64le -ar 44100 '" + ref + "'");
        // The files are stereo, so two values make one frame.
        const size_t cli_frames = sound_files::read_f64le(ref).size() / 2;

        const decoded d = decode(half);
        ASSERT_EQ(d.result, 0);
        EXPECT_EQ(d.channels, 2);
        // The whole sound is 4 * 44100 = 176400 frames, so the bounds are 52920 and 123480. Half
        // the bytes is roughly half the time for a steady tone, but headers and varying packet
        // sizes shift it, hence the wide window. The comparison with ffmpeg below is the tight
        // one.
        EXPECT_GT(d.size, 4 * 44100 * 3 / 10);
        EXPECT_LT(d.size, 4 * 44100 * 7 / 10);
        EXPECT_NEAR(d.size, static_cast<double>(cli_frames), cli_frames_tolerance);
    }
}

// A file taken in parts, as a long sound is read while it plays: the same samples to the bit as
// the whole-file call, and the length the container states close to what decoding gives.
TEST_F(Decoder, DecodedInPartsMatchesTheWholeFile) {
    const std::string ff = ffmpeg;
    // One file to decode twice, once whole and once in parts.
    struct Part {
        const char* name;
        const char* file;
        std::string command;
        bool states_length; // the container gives the length from the stream itself
    };
    const Part parts[] = {
        {"Ogg Opus at 48000 Hz", "parts.opus",
         ff + " -f lavfi -i sine=f=440:sample_rate=48000:duration=3 -ac 2 -c:a libopus parts.opus",
         true},
        {"FLAC", "parts.flac",
         ff + " -f lavfi -i sine=f=440:sample_rate=44100:duration=3 -ac 2 parts.flac", true},
        {"WAV at 22050 Hz (the resampler's tail)", "parts22.wav",
         "sox -n -r 22050 -c 1 -b 16 parts22.wav synth 3 sine 440 gain -3", true},
        {"Ogg Vorbis", "parts.ogg",
         ff + " -f lavfi -i sine=f=440:sample_rate=44100:duration=3 -ac 2 -c:a libvorbis parts.ogg",
         true},
    };
    // Within this many frames of the decoded count (codec padding, the resampler's rounding).
    constexpr long long stated_tolerance = 64;
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        ASSERT_TRUE(run(make(p.command)));
        const std::string path = file(p.file);
        const decoded whole = decode(path);
        ASSERT_EQ(whole.result, 0);

        audio_decoder dec;
        int channels = 0;
        ASSERT_EQ(dec.open(path.c_str(), true, &channels), 0);
        EXPECT_EQ(channels, whole.channels);
        EXPECT_EQ(dec.channels(), whole.channels);
        std::vector<double> got;
        // s holds interleaved samples and frames counts frames, so frames * channels values are
        // appended. channels is captured by value, so this lambda has to be built after open has
        // filled it in.
        const audio_decoder::sink keep = [&got, channels](const double* s, int frames) {
            got.insert(got.end(), s, s + static_cast<size_t>(frames) * channels);
            return true;
        };
        int calls = 0;
        // 4410 frames are a tenth of a second, so three seconds take about 30 calls. The limit of
        // 10 below leaves room for larger parts but catches a decoder that delivers everything at
        // once.
        while (dec.decode(4410, keep))
            ++calls;
        EXPECT_GT(calls, 10) << "decoded in parts of about a tenth of a second";
        // The loop stops on the first false, which does not say why. These two checks tell a
        // normal end from running out of memory.
        EXPECT_TRUE(dec.ended());
        EXPECT_FALSE(dec.out_of_memory());
        EXPECT_FALSE(dec.decode(4410, keep)) << "nothing after the end";
        // Must come before memcmp, which reads got.size() doubles from both buffers.
        ASSERT_EQ(got.size(), static_cast<size_t>(whole.size) * whole.channels);
        // Comparing bytes is stricter than comparing values: even 0.0 against -0.0 would fail.
        // Splitting the work must not change the arithmetic at all.
        EXPECT_EQ(std::memcmp(got.data(), whole.data.get(), got.size() * sizeof(double)), 0);

        EXPECT_NEAR(dec.stated_seconds(), 3.0, 0.05);
        if (p.states_length) {
            // 64 frames are about 1.5 ms at 44100 Hz.
            EXPECT_NEAR(static_cast<double>(dec.stated_frames()), whole.size, stated_tolerance);
        }
    }
}

TEST_F(Decoder, FailuresSayWhatWentWrongAndHandNothingOut) {
    // A single picture opens as a media file but has no audio stream, which leads past the open
    // step to the next error.
    ASSERT_TRUE(run(make(std::string(ffmpeg) + " " + video + " -frames:v 1 picture.png")));
    ASSERT_TRUE(run(make("echo not a sound > text.txt")));
    // A WAV whose format tag names no codec FFmpeg knows.
    ASSERT_TRUE(run(make("sox -n -r 44100 -c 1 -b 16 plain.wav synth 0.2 sine 300 && "
                         "cp plain.wav unknown.wav && "
                         "printf \"\\064\\022\" | dd of=unknown.wav bs=1 seek=20 conv=notrunc")));
    struct Failure {
        const char* name;
        std::string path;
        std::string message;
    };
    // The rows fail at successive stages: opening the file, finding an audio stream, opening a
    // decoder. For the last one, the two octal bytes written at offset 20 are 0x34 0x12, which a
    // WAV reader takes as format tag 0x1234. conv=notrunc keeps the rest of the file in place.
    const Failure failures[] = {
        {"missing path", file("missing.wav"),
         "Could not open file '" + file("missing.wav") + "'\n"},
        {"not a media file", file("text.txt"), "Could not open file '" + file("text.txt") + "'\n"},
        {"no audio stream", file("picture.png"),
         "Could not retrieve audio stream from file '" + file("picture.png") + "'\n"},
        {"no decoder for the codec", file("unknown.wav"),
         "Failed to open decoder for stream #0 in file '" + file("unknown.wav") + "'\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // A recognisable non-null address shows whether the call touched data. It points to the
        // stack, so this test calls decode_audio_file directly: decode() would pass the pointer to
        // free.
        double sentinel[1] = {0};
        double* data = sentinel;
        int size = 12345;
        int channels = 0;
        testing::internal::CaptureStderr();
        const int result = decode_audio_file(f.path.c_str(), &data, &size, &channels);
        // The whole output is compared, so an extra line from the libraries would fail this as
        // well as a wrong message.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), f.message);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(data, sentinel);
        EXPECT_EQ(size, 12345);
    }
}

} // namespace
