// Decoding a whole audio file to interleaved 64-bit float samples at one fixed rate, with FFmpeg.
#pragma once

#include <functional>
#include <memory>

// Every decoded block is at this rate; the OpenAL buffers are built with the same constant.
constexpr int sample_rate = 44100;

// Decodes the first audio stream of the file at path into one block of interleaved doubles.
// On success (0) *data holds *size frames of *channels samples, allocated with malloc/realloc
// for the caller to free; it is null when the file held no audio. Mono and stereo keep their
// channels, more channels are mixed down to stereo. On failure (-1) one message has been
// written to standard error and *data and *size are untouched.
int decode_audio_file(const char* path, double** data, int* size, int* channels);
// The same; with report false nothing is written, for callers that report failures their own way.
int decode_audio_file(const char* path, double** data, int* size, int* channels, bool report);
// The same, but for a file whose container gives it more than longer_than seconds, stopping once
// at least max_frames frames (if above 0) are decoded; *cut (if given) then tells whether the
// file went on beyond them.
int decode_audio_file(const char* path, double** data, int* size, int* channels, bool report,
                      int max_frames, double longer_than, bool* cut);

// An audio file decoded a block at a time, for callers that keep the samples in a form of their
// own or want them in parts: the same stream, conversion and messages as decode_audio_file.
class audio_decoder {
  public:
    // Takes one block of interleaved frames, valid only during the call; false when it cannot
    // keep them (out of memory), which ends the decoding.
    using sink = std::function<bool(const double* samples, int frames)>;

    audio_decoder();
    ~audio_decoder();
    audio_decoder(const audio_decoder&) = delete;
    audio_decoder& operator=(const audio_decoder&) = delete;

    // 0 once the file is open and ready, -1 (with decode_audio_file's message if report) if not.
    // *channels_out (if given) is set as decode_audio_file sets *channels.
    int open(const char* path, bool report, int* channels_out = nullptr);
    int channels() const;
    // The container's length in seconds, 0 when it does not say.
    double stated_seconds() const;
    // That length in frames at sample_rate when it is read from the stream itself rather than
    // guessed from the bit rate (within a few frames of what decoding gives); 0 otherwise.
    long long stated_frames() const;
    // Hands blocks to out until at least `frames` more frames have come (all of the rest when 0
    // or less). True while the file goes on; false once it has ended, been cut short by damage
    // or run out of memory, with everything it held handed over.
    bool decode(long long frames, const sink& out);
    // Ends the decoding without reading further: hands over what the decoder and resampler
    // still hold.
    void finish(const sink& out);
    bool ended() const;
    bool out_of_memory() const;

  private:
    struct state;
    std::unique_ptr<state> s;
};
