// Text made fit for speech-dispatcher: valid UTF-8, no control characters, a bounded length.
#include "corelib/screen-reader/speech_text.h"

namespace {

const char replacement[] = "\xEF\xBF\xBD"; // U+FFFD

// Length of the valid UTF-8 sequence starting at s[i], or 0 if the byte there starts none.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
std::size_t sequence_length(const std::string& s, std::size_t i, unsigned long& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t n;
    unsigned long min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        // C0 and C1 could only start overlong forms, so two-byte leads begin at C2; min is the
        // smallest code point needing this length.
        n = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // This bound is the whole string, not the NUL cut in speech_text, yet no sequence crosses that
    // cut: a NUL fails the continuation test below.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 decodes to 0, under the 0x800 minimum, and ED A0 80 to the surrogate D800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Tab, CR and LF count as controls here too; speech_text exempts them itself.
bool is_control(unsigned long cp) {
    return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
}

} // namespace

std::string speech_text(const std::string& text) {
    const std::size_t end = text.find('\0');
    const std::size_t size = end == std::string::npos ? text.size() : end;
    std::string out;
    out.reserve(size < speech_text_limit ? size : speech_text_limit);
    for (std::size_t i = 0; i < size;) {
        unsigned long cp = 0;
        const std::size_t n = sequence_length(text, i, cp);
        const char* piece;
        std::size_t piece_size;
        if (n == 0) {
            piece = replacement, piece_size = 3;
            // Skipping a single byte keeps a valid character after a broken sequence: E2 82 41
            // gives two replacements, then A.
            i += 1;
        } else {
            if (cp == '\t') {
                piece = " ", piece_size = 1;
            } else if (is_control(cp) && cp != '\n' && cp != '\r') {
                piece = nullptr, piece_size = 0;
            } else {
                piece = text.data() + i, piece_size = n;
            }
            i += n;
        }
        // A piece goes in whole or ends the text: at 32766 bytes a three-byte character would make
        // 32769, so the result stays at 32766.
        if (out.size() + piece_size > speech_text_limit) break;
        if (piece) out.append(piece, piece_size);
    }
    return out;
}
