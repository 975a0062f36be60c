// Fuzz harness: any file given to the audio decoder is decoded or refused, never a crash.
#include <cstdint>
#include <cstdlib>

extern "C" {
#include <libavutil/log.h>
}

#include "corelib/audio_file/avformat.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // FFmpeg's own complaints about damaged input would drown the fuzzer's output.
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scratch_file file;
    file.write(data, size);

    double* samples = nullptr;
    int frames = 0;
    int channels = 0;
    if (decode_audio_file(file.path().c_str(), &samples, &frames, &channels) == 0) {
        // What the caller is promised: frames of one or two channels, all of them readable.
        if (frames < 0 || (samples && channels != 1 && channels != 2) || (frames > 0 && !samples))
            std::abort();
        volatile double sum = 0;
        for (long i = 0; i < static_cast<long>(frames) * channels; ++i)
            sum = sum + samples[i];
        std::free(samples);
    }
    return 0;
}
