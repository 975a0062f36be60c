// Decoding a whole audio file to interleaved 64-bit float samples at 44100 Hz, with FFmpeg.
#include "corelib/audio_file/avformat.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "corelib/audio_file/frame_block.h"
#include "corelib/audio_file/local_file.h"

namespace {

// FFmpeg reads the file through a descriptor we opened and checked, never by name: no protocol
// of the library is ever involved, and references inside a file (playlists, concat lists) to
// other files or addresses are refused outright.
struct file_source {
    int fd;
};

constexpr int io_buffer_size = 32768;

int read_source(void* opaque, uint8_t* buf, int size) {
    const int fd = static_cast<file_source*>(opaque)->fd;
    for (;;) {
        const ssize_t n = read(fd, buf, static_cast<size_t>(size));
        if (n > 0) return static_cast<int>(n);
        if (n == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

int64_t seek_source(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<file_source*>(opaque)->fd;
    if (whence & AVSEEK_SIZE) {
        struct stat st;
        return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

int refuse_nested(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

void close_source(AVIOContext* pb) {
    if (!pb) return;
    auto* source = static_cast<file_source*>(pb->opaque);
    av_freep(&pb->buffer);
    avio_context_free(&pb);
    if (source) {
        close(source->fd);
        delete source;
    }
}

struct input_closer {
    void operator()(AVFormatContext* c) const {
        AVIOContext* pb = c->pb;
        avformat_close_input(&c);
        close_source(pb);
    }
};

// The demuxer on a local regular file, or null when path names none or holds no format FFmpeg
// knows.
AVFormatContext* open_input(const char* path) {
    const int fd = open_local_file(path);
    if (fd < 0) return nullptr;
    auto* source = new file_source{fd};
    auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_size));
    AVIOContext* pb = buffer ? avio_alloc_context(buffer, io_buffer_size, 0, source, read_source,
                                                  nullptr, seek_source)
                             : nullptr;
    if (!pb) {
        av_free(buffer);
        close(fd);
        delete source;
        return nullptr;
    }
    AVFormatContext* input = avformat_alloc_context();
    if (!input) {
        close_source(pb);
        return nullptr;
    }
    input->pb = pb;
    input->flags |= AVFMT_FLAG_CUSTOM_IO;
    input->io_open = refuse_nested;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&input, path, nullptr, &options);
    av_dict_free(&options);
    if (opened != 0) {
        // The context is freed by a failed open; the reader is ours to free.
        close_source(pb);
        return nullptr;
    }
    return input;
}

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

// How a decoding step ended: go on, stop with what we have, or give up for want of memory.
enum class step { more, stop, no_memory };

} // namespace

// Everything one open file needs between two calls of decode.
struct audio_decoder::state {
    std::unique_ptr<AVFormatContext, input_closer> input;
    std::unique_ptr<AVCodecContext, decoder_freer> decoder;
    std::unique_ptr<SwrContext, resampler_freer> swr;
    std::unique_ptr<AVPacket, packet_freer> packet;
    std::unique_ptr<AVFrame, frame_freer> frame;
    input_format in;
    channel_layout out_layout;
    int stream_index = -1;
    int channels = 0;
    long long stated = 0;
    double seconds = 0;
    bool ended = false;
    bool no_memory = false;
    // One converted frame at a time, handed on before the next is made.
    std::vector<double> scratch;

    // Converts one frame (with none, drains what the resampler still buffers: its filter delay,
    // and at low input rates the output it could not place yet) and hands it on. The frames
    // produced, or a negative error.
    int convert(const AVFrame* f, const audio_decoder::sink& out, long long& produced) {
        const int in_count = f ? f->nb_samples : 0;
        const int room = swr_get_out_samples(swr.get(), in_count);
        if (room <= 0) return room;
        const size_t need = static_cast<size_t>(room) * static_cast<size_t>(channels);
        if (scratch.size() < need) {
            try {
                scratch.resize(need);
            } catch (const std::bad_alloc&) {
                no_memory = true;
                return -1;
            }
        }
        uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(scratch.data())};
        const int n =
            swr_convert(swr.get(), planes, room,
                        f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, in_count);
        if (n > 0) {
            if (!out(scratch.data(), n)) {
                no_memory = true;
                return -1;
            }
            produced += n;
        }
        return n;
    }

    step drain(const audio_decoder::sink& out, long long& produced) {
        while (convert(nullptr, out, produced) > 0) {
        }
        return no_memory ? step::no_memory : step::more;
    }

    // A stream may change its format, rate or layout between frames; the resampler is then
    // drained and set up afresh rather than fed samples it would misread.
    step follow_format(const AVFrame* f, const audio_decoder::sink& out, long long& produced) {
        channel_layout layout;
        usable_layout(f->ch_layout, layout);
        if (f->format == in.format && f->sample_rate == in.rate &&
            av_channel_layout_compare(&layout.value, &in.layout.value) == 0)
            return step::more;
        if (!believable(f->sample_rate, layout.value.nb_channels)) return step::stop;
        if (drain(out, produced) == step::no_memory) return step::no_memory;
        in.format = static_cast<AVSampleFormat>(f->format);
        in.rate = f->sample_rate;
        av_channel_layout_uninit(&in.layout.value);
        av_channel_layout_copy(&in.layout.value, &layout.value);
        return configure(swr.get(), in, out_layout.value) ? step::more : step::stop;
    }

    step receive_frames(const audio_decoder::sink& out, long long& produced) {
        for (;;) {
            const int r = avcodec_receive_frame(decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return step::more;
            if (r < 0) return step::stop;
            step s = step::more;
            if (frame->nb_samples > 0 && frame->ch_layout.nb_channels > 0) {
                s = follow_format(frame.get(), out, produced);
                if (s == step::more && convert(frame.get(), out, produced) < 0)
                    s = no_memory ? step::no_memory : step::stop;
            }
            av_frame_unref(frame.get());
            if (s != step::more) return s;
        }
    }

    // The decoder may still hold frames, and the resampler the end of the signal.
    void finish(const audio_decoder::sink& out, long long& produced) {
        if (ended) return;
        ended = true;
        step s = step::more;
        if (!no_memory && avcodec_send_packet(decoder.get(), nullptr) >= 0)
            s = receive_frames(out, produced);
        if (s != step::no_memory && !no_memory) drain(out, produced);
    }
};

audio_decoder::audio_decoder() = default;
audio_decoder::~audio_decoder() = default;

int audio_decoder::channels() const {
    return s ? s->channels : 0;
}

long long audio_decoder::stated_frames() const {
    return s ? s->stated : 0;
}

double audio_decoder::stated_seconds() const {
    return s ? s->seconds : 0;
}

bool audio_decoder::ended() const {
    return !s || s->ended;
}

bool audio_decoder::out_of_memory() const {
    return s && s->no_memory;
}

int audio_decoder::open(const char* path, bool report, int* channels_out) {
    s.reset();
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
    std::unique_ptr<state> st(new state);

    // Only a local regular file is opened; anything else fails as a file that cannot be read.
    AVFormatContext* opened = path ? open_input(path) : nullptr;
    if (!opened) {
        say("Could not open file '%s'\n", path ? path : "");
        return -1;
    }
    st->input.reset(opened);

    if (avformat_find_stream_info(st->input.get(), nullptr) < 0) {
        say("Could not retrieve stream info from file '%s'\n", path);
        return -1;
    }

    // The first audio stream in index order, not the one FFmpeg would rank best.
    for (unsigned i = 0; i < st->input->nb_streams; ++i) {
        if (st->input->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            st->stream_index = static_cast<int>(i);
            break;
        }
    }
    if (st->stream_index < 0) {
        say("Could not retrieve audio stream from file '%s'\n", path);
        return -1;
    }
    AVStream* stream = st->input->streams[st->stream_index];

    if (!believable(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels)) {
        say("Could not retrieve stream info from file '%s'\n", path);
        return -1;
    }

    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    st->decoder.reset(avcodec_alloc_context3(codec));
    bool opened_decoder = false;
    if (codec && st->decoder &&
        avcodec_parameters_to_context(st->decoder.get(), stream->codecpar) >= 0) {
        st->decoder->pkt_timebase = stream->time_base;
        // Codecs that decode frames in parallel (FLAC) may use every core, as ffmpeg does.
        st->decoder->thread_count = 0;
        opened_decoder = avcodec_open2(st->decoder.get(), codec, nullptr) >= 0;
    }
    if (!opened_decoder) {
        say("Failed to open decoder for stream #%u in file '%s'\n",
            static_cast<unsigned>(st->stream_index), path);
        return -1;
    }

    input_format& in = st->in;
    in.format = st->decoder->sample_fmt != AV_SAMPLE_FMT_NONE
                    ? st->decoder->sample_fmt
                    : static_cast<AVSampleFormat>(stream->codecpar->format);
    in.rate = st->decoder->sample_rate;
    usable_layout(st->decoder->ch_layout, in.layout);
    if (!believable(in.rate, in.layout.value.nb_channels)) {
        say("Failed to open decoder for stream #%u in file '%s'\n",
            static_cast<unsigned>(st->stream_index), path);
        return -1;
    }
    // Mono and stereo pass through; more channels are mixed down, since OpenAL would otherwise
    // play the first two interleaved channels' worth of a wider frame as if it were stereo.
    if (in.layout.value.nb_channels > 2)
        av_channel_layout_default(&st->out_layout.value, 2);
    else
        av_channel_layout_copy(&st->out_layout.value, &in.layout.value);

    st->swr.reset(swr_alloc());
    if (st->swr) {
        st->channels = st->out_layout.value.nb_channels;
        if (channels_out) *channels_out = st->channels;
    }
    if (!st->swr || !configure(st->swr.get(), in, st->out_layout.value)) {
        say("Resampler has not been properly initialized\n");
        return -1;
    }

    st->packet.reset(av_packet_alloc());
    st->frame.reset(av_frame_alloc());
    if (!st->packet || !st->frame) {
        say("Error allocating the frame\n");
        return -1;
    }

    const AVFormatContext* f = st->input.get();
    if (f->duration != AV_NOPTS_VALUE && f->duration > 0) {
        st->seconds = static_cast<double>(f->duration) / AV_TIME_BASE;
        // The codec's leading padding (Opus's pre-skip) is counted in the length but dropped
        // by the decoder.
        const AVCodecParameters* par = stream->codecpar;
        if (par->initial_padding > 0 && par->sample_rate > 0)
            st->seconds -= static_cast<double>(par->initial_padding) / par->sample_rate;
    }
    // A length read from the stream itself (Ogg granules, a FLAC or WAV header) is exact to the
    // frame or nearly; one guessed from the bit rate is not worth planning a buffer on.
    if (st->seconds > 0 && f->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        st->stated = std::llround(st->seconds * sample_rate);
    s = std::move(st);
    return 0;
}

bool audio_decoder::decode(long long frames, const sink& out) {
    if (!s || s->ended) return false;
    long long produced = 0;
    // A read error ends the stream like its end does; a decoding error keeps what came before.
    step st = step::more;
    for (;;) {
        if (frames > 0 && produced >= frames) return true;
        if (av_read_frame(s->input.get(), s->packet.get()) < 0) break;
        if (s->packet->stream_index == s->stream_index) {
            const int sent = avcodec_send_packet(s->decoder.get(), s->packet.get());
            st = sent < 0 ? step::stop : s->receive_frames(out, produced);
        }
        av_packet_unref(s->packet.get());
        if (st != step::more) break;
    }
    if (st == step::no_memory) {
        s->ended = true;
        return false;
    }
    s->finish(out, produced);
    return false;
}

void audio_decoder::finish(const sink& out) {
    if (!s) return;
    long long produced = 0;
    s->finish(out, produced);
}

namespace {

// The result under construction, given to the caller to free with free(); its frame count is
// reported as an int.
using sample_block = frame_block<double, std::realloc, std::free>;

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
    audio_decoder decoder;
    if (decoder.open(path, report, channels) != 0) return -1;

    // Only a file that says it is long is cut short; one that does not say is read whole.
    if (max_frames > 0 && decoder.stated_seconds() <= longer_than) max_frames = 0;

    sample_block block(decoder.channels(), static_cast<size_t>(INT_MAX));
    const size_t channel_count = static_cast<size_t>(decoder.channels());
    const audio_decoder::sink keep = [&block, channel_count](const double* samples, int frames) {
        double* at = block.extend(frames);
        if (!at) return false;
        std::memcpy(at, samples, static_cast<size_t>(frames) * channel_count * sizeof(double));
        return true;
    };
    if (decoder.decode(max_frames, keep)) {
        // Enough for the caller; the rest of the file is left unread.
        if (cut) *cut = true;
        decoder.finish(keep);
    }
    if (decoder.out_of_memory()) {
        if (report) std::fprintf(stderr, "Not enough memory to decode file '%s'\n", path);
        return -1;
    }

    *size = static_cast<int>(block.size());
    *data = block.release();
    return 0;
}
