// Text made fit for speech-dispatcher: valid UTF-8, no control characters, a bounded length.
#include "corelib/screen-reader/speech_text.h"

#include "corelib/platform/utf8.h"

namespace {

const char replacement[] = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

std::string speech_text(const std::string& text) {
    const std::size_t end = text.find('\0');
    const std::size_t size = end == std::string::npos ? text.size() : end;
    std::string out;
    // Only a starting size: each bad byte grows to three, so the result can outgrow the input.
    out.reserve(size < speech_text_limit ? size : speech_text_limit);
    for (std::size_t i = 0; i < size;) {
        unsigned long cp = 0;
        const std::size_t n = utf8_sequence(text, i, cp);
        const char* piece;
        std::size_t piece_size;
        // Skipping a single byte lets decoding resume at the very next one, so a valid character
        // after a bad byte is kept.
        if (n == 0) {
            piece = replacement, piece_size = 3;
            i += 1;
        } else {
            if (cp == '\t') {
                piece = " ", piece_size = 1;
            } else if (is_control_code(cp) && cp != '\n' && cp != '\r') {
                piece = nullptr, piece_size = 0;
            } else {
                piece = text.data() + i, piece_size = n;
            }
            i += n;
        }
        // Checked before appending so that no character is split: with 32767 bytes out, a two-byte
        // character ends the text there. A dropped control character has size 0 and passes.
        if (out.size() + piece_size > speech_text_limit) break;
        if (piece) out.append(piece, piece_size);
    }
    return out;
}
