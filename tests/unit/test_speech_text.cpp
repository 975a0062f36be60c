// Text made fit for the speech service: what reaches it for valid, invalid and overlong input.
#include <string>

#include <gtest/gtest.h>

#include "corelib/screen-reader/speech_text.h"

namespace {

// Three bytes long, so replacing single invalid bytes makes the text grow.
const std::string fffd = "\xEF\xBF\xBD";

struct text_case {
    const char* name;
    // A std::string rather than a char pointer, so that the NUL rows can give an explicit length:
    // "before", the NUL and "after" make 12 bytes.
    std::string in;
    std::string out;
};

TEST(SpeechText, MadeValidUtf8WithoutControlCharacters) {
    // Replacement is per byte, not per broken sequence: E2 80 at the end gives two marks, and the
    // surrogate ED A0 80 gives three. Some literals are split because a hex escape takes in every
    // hex digit that follows, so "\x01a" would be a single escape.
    const text_case cases[] = {
        {"plain ASCII is unchanged", "Single game play", "Single game play"},
        {"valid UTF-8 of 2, 3 and 4 bytes is unchanged",
         "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\x83", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\x83"},
        {"the empty text stays empty", "", ""},
        {"each invalid byte becomes U+FFFD", "\xFF\xFE", fffd + fffd},
        {"a room name with invalid bytes keeps its valid part", "attic \xFF!",
         "attic " + fffd + "!"},
        {"a lone continuation byte", "a\x80z", "a" + fffd + "z"},
        {"a sequence cut short by the end", "ab\xE2\x80", "ab" + fffd + fffd},
        {"a sequence cut short by ASCII", "\xC3z", fffd + "z"},
        {"an overlong form of '/'", "\xC0\xAF", fffd + fffd},
        {"an overlong 3-byte form", "\xE0\x80\xAF", fffd + fffd + fffd},
        {"a UTF-16 surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"U+10FFFF itself is valid", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"line breaks stay", "one\ntwo\r\nthree", "one\ntwo\r\nthree"},
        {"a tab keeps words apart", "a\tb", "a b"},
        {"other C0 controls and DEL are dropped",
         "\x01"
         "a\x07"
         "b\x1B[0m\x7F",
         "ab[0m"},
        {"C1 controls are dropped",
         "a\xC2\x85"
         "b\xC2\x9F",
         "ab"},
        {"a text of control characters only becomes empty", "\x01\x02\x03", ""},
        {"text ends at the first NUL", std::string("before\0after", 12), "before"},
        {"a leading NUL leaves nothing", std::string("\0x", 2), ""},
    };
    for (const text_case& c : cases)
        EXPECT_EQ(speech_text(c.in), c.out) << c.name;
}

TEST(SpeechText, LongTextIsCutAtTheLimit) {
    EXPECT_EQ(speech_text_limit, 32768u);
    // The limit counts bytes of output, and this text fills it exactly.
    const std::string exact(speech_text_limit, 'a');
    EXPECT_EQ(speech_text(exact), exact) << "a text of exactly the limit is whole";
    EXPECT_EQ(speech_text(exact + "b"), exact) << "one byte more is cut";
    const std::string megabytes(4 << 20, 'x');
    EXPECT_EQ(speech_text(megabytes).size(), speech_text_limit) << "megabytes become the limit";

    // A character that would straddle the limit is left out whole, not cut in the middle.
    const std::string euro = "\xE2\x82\xAC";
    // 32766 bytes plus the 3 of the euro sign make 32769, one over the limit. The whole character
    // goes, and the result stays at 32766.
    const std::string near(speech_text_limit - 2, 'a');
    EXPECT_EQ(speech_text(near + euro), near);
    // Invalid bytes count at their replacement's size.
    const std::string bad(speech_text_limit, '\xFF');
    // Integer division gives 32768 / 3 = 10922 whole replacements, or 32766 bytes. The last two
    // bytes stay unused because no further mark fits.
    EXPECT_EQ(speech_text(bad).size(), speech_text_limit / 3 * 3);
}

} // namespace
