// Decoding a whole audio file to interleaved 64-bit float samples at 44100 Hz, with FFmpeg.
#include "corelib/sound3d/avformat.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

struct input_closer {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct decoder_freer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct resampler_freer {
    void operator()(SwrContext* c) const { swr_free(&c); }
};
struct frame_freer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct packet_freer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// A channel layout value; custom layouts own a channel map that must be released.
struct channel_layout {
    AVChannelLayout value{};
    channel_layout() = default;
    channel_layout(const channel_layout&) = delete;
    channel_layout& operator=(const channel_layout&) = delete;
    ~channel_layout() { av_channel_layout_uninit(&value); }
};

// The resampler mixes only between known layouts: a stream that names none (or names its
// channels in an order of its own) is taken to have the usual layout for its channel count.
void usable_layout(const AVChannelLayout& declared, channel_layout& out) {
    av_channel_layout_uninit(&out.value);
    if (declared.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&out.value, &declared);
    else
        av_channel_layout_default(&out.value, declared.nb_channels);
}

// What audio files really use. A header claiming more (or less) is damaged or hostile: at such
// ratios the resampler's filters alone take gigabytes and seconds to build.
constexpr int lowest_rate = 4000;
constexpr int highest_rate = 768000;
constexpr int most_channels = 32;

bool believable(int rate, int channels) {
    return rate >= lowest_rate && rate <= highest_rate && channels >= 1 &&
           channels <= most_channels;
}

// What the resampler is currently set up to read.
struct input_format {
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int rate = 0;
    channel_layout layout;
};

bool configure(SwrContext* swr, const input_format& in, const AVChannelLayout& out_layout) {
    av_opt_set_chlayout(swr, "in_chlayout", &in.layout.value, 0);
    av_opt_set_chlayout(swr, "out_chlayout", &out_layout, 0);
    av_opt_set_int(swr, "in_sample_rate", in.rate, 0);
    av_opt_set_int(swr, "out_sample_rate", sample_rate, 0);
    av_opt_set_sample_fmt(swr, "in_sample_fmt", in.format, 0);
    av_opt_set_sample_fmt(swr, "out_sample_fmt", AV_SAMPLE_FMT_DBL, 0);
    swr_init(swr);
    return swr_is_initialized(swr) > 0;
}

// The result under construction. It grows geometrically, so a long file costs few reallocations
// (and glibc moves large blocks by remapping their pages rather than copying them).
class sample_block {
  public:
    explicit sample_block(int channels) : channels_(static_cast<size_t>(channels)) {}
    ~sample_block() { std::free(data_); }
    sample_block(const sample_block&) = delete;
    sample_block& operator=(const sample_block&) = delete;

    // Room for `frames` more frames at the end, or null when memory (or the int frame count
    // the result is reported in) runs out.
    double* room_for(int frames) {
        const size_t need = size_ + static_cast<size_t>(frames);
        if (need > static_cast<size_t>(INT_MAX)) return nullptr;
        if (need > capacity_) {
            size_t grown = capacity_ < 4096 ? 4096 : capacity_ * 2;
            if (grown < need) grown = need;
            if (grown > static_cast<size_t>(INT_MAX)) grown = static_cast<size_t>(INT_MAX);
            void* p = std::realloc(data_, grown * channels_ * sizeof(double));
            if (!p) return nullptr;
            data_ = static_cast<double*>(p);
            capacity_ = grown;
        }
        return data_ + size_ * channels_;
    }
    void grow(int frames) { size_ += static_cast<size_t>(frames); }
    int size() const { return static_cast<int>(size_); }

    // Hands the block over, trimmed to its content; null when nothing was decoded.
    double* release() {
        double* out = data_;
        if (size_ == 0) {
            std::free(out);
            out = nullptr;
        } else if (void* p = std::realloc(out, size_ * channels_ * sizeof(double))) {
            out = static_cast<double*>(p);
        }
        data_ = nullptr;
        size_ = capacity_ = 0;
        return out;
    }

  private:
    double* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t channels_;
};

// How a decoding step ended: go on, stop with what we have, or give up for want of memory.
enum class step { more, stop, no_memory };

// Converts one frame onto the end of the block; with no frame, drains what the resampler still
// buffers (its filter delay, and at low input rates the output it could not place yet).
// Returns the frames produced or a negative error.
int convert(SwrContext* swr, const AVFrame* frame, sample_block& block, bool& no_memory) {
    const int in_count = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(swr, in_count);
    if (room <= 0) return room;
    double* out = block.room_for(room);
    if (!out) {
        no_memory = true;
        return -1;
    }
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out)};
    const int n =
        swr_convert(swr, planes, room,
                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in_count);
    if (n > 0) block.grow(n);
    return n;
}

step drain(SwrContext* swr, sample_block& block) {
    bool no_memory = false;
    while (convert(swr, nullptr, block, no_memory) > 0) {
    }
    return no_memory ? step::no_memory : step::more;
}

struct decoding {
    AVCodecContext* decoder;
    SwrContext* swr;
    AVFrame* frame;
    input_format* in;
    const AVChannelLayout* out_layout;
    sample_block* block;

    // A stream may change its format, rate or layout between frames; the resampler is then
    // drained and set up afresh rather than fed samples it would misread.
    step follow_format(const AVFrame* f) {
        channel_layout layout;
        usable_layout(f->ch_layout, layout);
        if (f->format == in->format && f->sample_rate == in->rate &&
            av_channel_layout_compare(&layout.value, &in->layout.value) == 0)
            return step::more;
        if (!believable(f->sample_rate, layout.value.nb_channels)) return step::stop;
        if (drain(swr, *block) == step::no_memory) return step::no_memory;
        in->format = static_cast<AVSampleFormat>(f->format);
        in->rate = f->sample_rate;
        av_channel_layout_uninit(&in->layout.value);
        av_channel_layout_copy(&in->layout.value, &layout.value);
        return configure(swr, *in, *out_layout) ? step::more : step::stop;
    }

    step receive_frames() {
        for (;;) {
            const int r = avcodec_receive_frame(decoder, frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return step::more;
            if (r < 0) return step::stop;
            step s = step::more;
            if (frame->nb_samples > 0 && frame->ch_layout.nb_channels > 0) {
                s = follow_format(frame);
                bool no_memory = false;
                if (s == step::more && convert(swr, frame, *block, no_memory) < 0)
                    s = no_memory ? step::no_memory : step::stop;
            }
            av_frame_unref(frame);
            if (s != step::more) return s;
        }
    }
};

} // namespace

int decode_audio_file(const char* path, double** data, int* size, int* channels) {
    return decode_audio_file(path, data, size, channels, true);
}

int decode_audio_file(const char* path, double** data, int* size, int* channels, bool report) {
    return decode_audio_file(path, data, size, channels, report, 0, 0, nullptr);
}

int decode_audio_file(const char* path, double** data, int* size, int* channels, bool report,
                      int max_frames, double longer_than, bool* cut) {
    if (cut) *cut = false;
    // Standard error carries this function's own messages, not the libraries' chatter.
    av_log_set_level(AV_LOG_QUIET);
    // A message without arguments is printed as it is, so that no format string comes from a
    // variable (a hardened build refuses that).
    auto say = [report](const char* format, auto... args) {
        if (!report) return;
        if constexpr (sizeof...(args) == 0) {
            std::fputs(format, stderr);
        } else {
            std::fprintf(stderr, format, args...);
        }
    };

    AVFormatContext* opened = avformat_alloc_context();
    if (!opened || avformat_open_input(&opened, path, nullptr, nullptr) != 0) {
        // avformat_open_input frees the context it was given when it fails.
        say("Could not open file '%s'\n", path);
        return -1;
    }
    std::unique_ptr<AVFormatContext, input_closer> input(opened);

    if (avformat_find_stream_info(input.get(), nullptr) < 0) {
        say("Could not retrieve stream info from file '%s'\n", path);
        return -1;
    }

    // The first audio stream in index order, not the one FFmpeg would rank best.
    int stream_index = -1;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            stream_index = static_cast<int>(i);
            break;
        }
    }
    if (stream_index < 0) {
        say("Could not retrieve audio stream from file '%s'\n", path);
        return -1;
    }
    AVStream* stream = input->streams[stream_index];

    if (!believable(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels)) {
        say("Could not retrieve stream info from file '%s'\n", path);
        return -1;
    }

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    std::unique_ptr<AVCodecContext, decoder_freer> decoder(avcodec_alloc_context3(codec));
    bool opened_decoder = false;
    if (codec && decoder && avcodec_parameters_to_context(decoder.get(), stream->codecpar) >= 0) {
        decoder->pkt_timebase = stream->time_base;
        // Codecs that decode frames in parallel (FLAC) may use every core, as ffmpeg does.
        decoder->thread_count = 0;
        opened_decoder = avcodec_open2(decoder.get(), codec, nullptr) >= 0;
    }
    if (!opened_decoder) {
        say("Failed to open decoder for stream #%u in file '%s'\n",
                     static_cast<unsigned>(stream_index), path);
        return -1;
    }

    input_format in;
    in.format = decoder->sample_fmt != AV_SAMPLE_FMT_NONE
                    ? decoder->sample_fmt
                    : static_cast<AVSampleFormat>(stream->codecpar->format);
    in.rate = decoder->sample_rate;
    usable_layout(decoder->ch_layout, in.layout);
    if (!believable(in.rate, in.layout.value.nb_channels)) {
        say("Failed to open decoder for stream #%u in file '%s'\n",
            static_cast<unsigned>(stream_index), path);
        return -1;
    }
    // Mono and stereo pass through; more channels are mixed down, since OpenAL would otherwise
    // play the first two interleaved channels' worth of a wider frame as if it were stereo.
    channel_layout out_layout;
    if (in.layout.value.nb_channels > 2)
        av_channel_layout_default(&out_layout.value, 2);
    else
        av_channel_layout_copy(&out_layout.value, &in.layout.value);

    std::unique_ptr<SwrContext, resampler_freer> swr(swr_alloc());
    if (swr) *channels = out_layout.value.nb_channels;
    if (!swr || !configure(swr.get(), in, out_layout.value)) {
        say("Resampler has not been properly initialized\n");
        return -1;
    }

    std::unique_ptr<AVPacket, packet_freer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, frame_freer> frame(av_frame_alloc());
    if (!packet || !frame) {
        say("Error allocating the frame\n");
        return -1;
    }

    // Only a file that says it is long is cut short; one that does not say is read whole.
    if (max_frames > 0 && (input->duration == AV_NOPTS_VALUE || input->duration <= 0 ||
                           static_cast<double>(input->duration) / AV_TIME_BASE <= longer_than))
        max_frames = 0;

    sample_block block(*channels);
    decoding dec{decoder.get(), swr.get(), frame.get(), &in, &out_layout.value, &block};

    // A read error ends the stream like its end does; a decoding error keeps what came before.
    step s = step::more;
    while (s == step::more && av_read_frame(input.get(), packet.get()) >= 0) {
        if (max_frames > 0 && block.size() >= max_frames) {
            // Enough for the caller; the rest of the file is left unread.
            if (cut) *cut = true;
            av_packet_unref(packet.get());
            break;
        }
        if (packet->stream_index == stream_index) {
            const int sent = avcodec_send_packet(decoder.get(), packet.get());
            s = sent < 0 ? step::stop : dec.receive_frames();
        }
        av_packet_unref(packet.get());
    }
    // The decoder may still hold frames, and the resampler the end of the signal.
    if (s != step::no_memory && avcodec_send_packet(decoder.get(), nullptr) >= 0)
        s = dec.receive_frames();
    if (s != step::no_memory) s = drain(swr.get(), block);
    if (s == step::no_memory) {
        say("Not enough memory to decode file '%s'\n", path);
        return -1;
    }

    *size = block.size();
    *data = block.release();
    return 0;
}
