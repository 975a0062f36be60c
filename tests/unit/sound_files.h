// Test helpers: a scratch folder, bounded runs of sox and ffmpeg, and reading back sample files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace sound_files {

// A fresh folder under TMPDIR, removed with everything in it when the object goes.
class scratch {
  public:
    explicit scratch(const char* prefix) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) dir_ = buf.data();
    }
    ~scratch() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    scratch(const scratch&) = delete;
    scratch& operator=(const scratch&) = delete;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

// Runs a shell command with a time-out, its output thrown away; true when it exited with 0.
inline bool run(const std::string& command, int seconds = 60) {
    const std::string bounded =
        "timeout --kill-after=5 " + std::to_string(seconds) + " " + command + " >/dev/null 2>&1";
    return std::system(bounded.c_str()) == 0;
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Doubles as written by `ffmpeg -f f64le` (little-endian, as this machine stores them).
inline std::vector<double> read_f64le(const std::string& path) {
    const std::string bytes = read_text(path);
    std::vector<double> out(bytes.size() / sizeof(double));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(double));
    return out;
}

// A WAV file as OpenAL's wave writer leaves it: 16-bit or 32-bit float samples.
struct wav {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples; // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

inline bool read_wav(const std::string& path, wav& out) {
    const std::string b = read_text(path);
    auto u16 = [&](size_t at) {
        return static_cast<unsigned>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                       << 8);
    };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
    unsigned tag = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        size_t len = u32(at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            tag = u16(body);
            out.channels = static_cast<int>(u16(body + 2));
            out.rate = static_cast<int>(u32(body + 4));
            bits = u16(body + 14);
            if (tag == 0xFFFE && len >= 40) tag = u16(body + 24);
        } else if (id == "data") {
            // A writer that was not closed leaves the size unset: take the rest of the file.
            if (len == 0 || body + len > b.size()) len = b.size() - body;
            const size_t width = bits / 8;
            if (out.channels <= 0 || width == 0) return false;
            const bool is_float = (tag == 3 || (tag == 0xFFFE && bits == 32));
            for (size_t p = body; p + width <= body + len; p += width) {
                if (is_float && bits == 32) {
                    float f;
                    std::memcpy(&f, b.data() + p, sizeof f);
                    out.samples.push_back(f);
                } else if (bits == 16) {
                    out.samples.push_back(static_cast<int16_t>(u16(p)) / 32768.0f);
                } else {
                    return false;
                }
            }
            return true;
        }
        at = body + len + (len & 1);
    }
    return false;
}

// Level of one channel (0 = left) in dB relative to full scale; -inf for silence.
inline double rms_db(const wav& w, int channel) {
    double sum = 0;
    const size_t n = w.frames();
    for (size_t i = 0; i < n; ++i) {
        const double v =
            w.samples[i * static_cast<size_t>(w.channels) + static_cast<size_t>(channel)];
        sum += v * v;
    }
    if (n == 0 || sum == 0) return -INFINITY;
    return 10 * std::log10(sum / static_cast<double>(n));
}

} // namespace sound_files
