// Decoding a whole audio file to interleaved 64-bit float samples at one fixed rate, with FFmpeg.
#pragma once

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
