// The player's settings file: a strict, bounded JSON reader and the writer of the same form.
#include "corelib/player/settings_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

// An unset optional differs from one that holds a value, so a speech rate the player never chose
// is unequal to a chosen rate of 0. A field added to the settings has to be added here too, or a
// change to it alone would compare as no change.
bool player_settings::operator==(const player_settings& o) const {
    return music == o.music && sounds == o.sounds && speech_volume == o.speech_volume &&
           speech_rate == o.speech_rate && speech_pitch == o.speech_pitch && voice == o.voice &&
           output_module == o.output_module && say_positions == o.say_positions &&
           jump_by_letter == o.jump_by_letter && remember_places == o.remember_places &&
           rhythm_offset == o.rhythm_offset && large_print == o.large_print &&
           print_size == o.print_size && print_colours == o.print_colours &&
           check_online == o.check_online;
}

namespace {

// Nothing the file holds is nested; a little depth is allowed for hand-made files, and a
// hostile one cannot take the reader's stack.
constexpr int max_depth = 16;

// The kind says which of the other fields means something; the rest stay at their defaults. An
// array keeps its kind but not its items.
struct json_value {
    enum kind_t { null_v, bool_v, number_v, string_v, array_v, object_v } kind = null_v;
    bool b = false;
    double n = 0;
    std::string s;
    std::map<std::string, json_value> members;
};

// A recursive descent reader. Each parsing method starts at the position in `at`, leaves it just
// past what it read when it succeeds, and otherwise returns false with a reason in `error`. It
// refers to the text without copying it, so the text has to outlive the reader.
class reader {
  public:
    explicit reader(const std::string& t) : text(t) {}

    // One value with white space around it is the whole document: "{} x" reads the object, then
    // fails on the x.
    bool document(json_value& out) {
        if (!value(out, 0)) return false;
        skip_space();
        if (at != text.size()) return fail("text after the settings");
        return true;
    }
    std::string error;

  private:
    const std::string& text;
    std::size_t at = 0;

    // The first reason is kept, being the one closest to the fault. Returning false lets a caller
    // report and give up in one statement.
    bool fail(const char* why) {
        if (error.empty()) error = why;
        return false;
    }
    void skip_space() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }
    // The position moves only when the whole word matches. What follows is left to the caller: in
    // "truex" the word is read and the x then fails as text that belongs nowhere.
    bool literal(const char* word) {
        std::size_t i = 0;
        for (; word[i]; ++i)
            if (at + i >= text.size() || text[at + i] != word[i]) return fail("not JSON");
        at += i;
        return true;
    }

    // The first character decides the kind. The outermost value has depth 0 and each array or
    // object passes depth + 1 to what it holds, so a value at depth 16 is read and one at 17 is
    // refused, which bounds the recursion.
    bool value(json_value& out, int depth) {
        if (depth > max_depth) return fail("nested too deeply");
        skip_space();
        if (at >= text.size()) return fail("ends too early");
        const char c = text[at];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.kind = json_value::string_v;
            return string(out.s);
        }
        if (c == 't') {
            out.kind = json_value::bool_v;
            out.b = true;
            return literal("true");
        }
        // b is not assigned, so this relies on being handed a fresh value, where it is already
        // false; the null case below relies on the default kind in the same way.
        if (c == 'f') {
            out.kind = json_value::bool_v;
            return literal("false");
        }
        if (c == 'n') return literal("null");
        return number(out);
    }

    // Collects the characters a number may contain and lets strtod judge the order. It must use up
    // the whole token: "1-2" stops at the second sign and is refused. Words such as "nan" do not
    // reach strtod, because their letters are not collected.
    bool number(json_value& out) {
        const std::size_t start = at;
        if (at < text.size() && text[at] == '-') ++at;
        while (at < text.size() &&
               ((text[at] >= '0' && text[at] <= '9') || text[at] == '.' || text[at] == 'e' ||
                text[at] == 'E' || text[at] == '+' || text[at] == '-'))
            ++at;
        if (at == start) return fail("not JSON");
        const std::string token = text.substr(start, at - start);
        char* end = nullptr;
        const double v = std::strtod(token.c_str(), &end);
        // A number too large for a double is still a number, refused by its range later.
        if (!end || *end != '\0' || std::isnan(v)) return fail("not JSON");
        out.kind = json_value::number_v;
        out.n = v;
        return true;
    }

    // Writes a code point as one to four bytes, the lead byte giving the length and each later
    // byte carrying six bits. 0xE9 becomes 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. The caller has
    // already refused lone surrogates.
    static void put_utf8(std::string& s, unsigned long cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Expects the position just after the "u" and reads exactly four digits of either case, so
    // "00e9" gives 0xE9. The length is checked first, which lets the loop index without a test of
    // its own.
    bool hex4(unsigned long& cp) {
        if (at + 4 > text.size()) return fail("not JSON");
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text[at++];
            cp <<= 4;
            if (h >= '0' && h <= '9')
                cp |= static_cast<unsigned long>(h - '0');
            else if (h >= 'a' && h <= 'f')
                cp |= static_cast<unsigned long>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                cp |= static_cast<unsigned long>(h - 'A' + 10);
            else
                return fail("not JSON");
        }
        return true;
    }

    // Used for keys and values alike, with the position on the opening quote. Bytes above ASCII
    // are copied as they stand; whether a name is well-formed UTF-8 is checked later by
    // valid_utf8_name.
    bool string(std::string& out) {
        ++at; // the opening quote
        out.clear();
        while (at < text.size()) {
            const char c = text[at++];
            if (c == '"') return true;
            // Without the cast, a platform with signed char would see the bytes of accented
            // letters as negative and refuse them as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("not JSON");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the very last character leaves the loop and is reported as a text
            // that ends too early.
            if (at >= text.size()) break;
            const char e = text[at++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned long cp = 0;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && at + 6 <= text.size() && text[at] == '\\' &&
                    text[at + 1] == 'u') {
                    at += 2;
                    unsigned long low = 0;
                    if (!hex4(low)) return false;
                    if (low < 0xDC00 || low > 0xDFFF) return fail("not JSON");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                    return fail("not JSON");
                }
                put_utf8(out, cp);
                break;
            }
            default:
                return fail("not JSON");
            }
        }
        return fail("ends too early");
    }

    // The items are read to check their form and then dropped, since no setting is a list. After a
    // comma another item is required, so "[1,]" fails.
    bool array(json_value& out, int depth) {
        out.kind = json_value::array_v;
        ++at;
        skip_space();
        if (at < text.size() && text[at] == ']') {
            ++at;
            return true;
        }
        for (;;) {
            json_value item;
            if (!value(item, depth + 1)) return false;
            skip_space();
            if (at >= text.size()) return fail("ends too early");
            if (text[at] == ']') {
                ++at;
                return true;
            }
            if (text[at] != ',') return fail("not JSON");
            ++at;
        }
    }

    // Keys must be quoted, and a comma must be followed by another key, so a trailing comma is
    // refused.
    bool object(json_value& out, int depth) {
        out.kind = json_value::object_v;
        ++at;
        skip_space();
        if (at < text.size() && text[at] == '}') {
            ++at;
            return true;
        }
        for (;;) {
            skip_space();
            if (at >= text.size() || text[at] != '"') return fail("not JSON");
            std::string key;
            if (!string(key)) return false;
            skip_space();
            if (at >= text.size() || text[at] != ':') return fail("not JSON");
            ++at;
            json_value item;
            if (!value(item, depth + 1)) return false;
            // When a key appears twice, the later value replaces the earlier one.
            out.members[key] = std::move(item);
            skip_space();
            if (at >= text.size()) return fail("ends too early");
            if (text[at] == '}') {
                ++at;
                return true;
            }
            if (text[at] != ',') return fail("not JSON");
            ++at;
        }
    }
};

// The limit counts bytes, not characters. An empty name passes. Control characters are refused,
// which also matters for saving: put_name does not escape them, and the reader would refuse the
// file on its next load.
bool valid_utf8_name(const std::string& s) {
    if (s.size() > settings_name_limit) return false;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return false;
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A
        // continuation byte in lead position matches no case and gets 0.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        // A sequence cut off by the end of the name is refused here, before the loop below would
        // read past it.
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += len;
    }
    return true;
}

// One key of the file: taken when usable, else named among the rejected.
class picker {
  public:
    // Both references must outlive the picker. A missing key is no error: the output keeps the
    // default it came with.
    picker(const json_value& doc, std::vector<std::string>& rejected)
        : doc(doc), rejected(rejected) {}

    // For settings that always have a value. A missing, null or rejected key leaves the optional
    // empty, so all three keep the default.
    void whole(const char* key, int lo, int hi, int& out) {
        std::optional<int> v;
        number(key, lo, hi, v);
        if (v) out = *v;
    }
    // For settings that may be unset, which null restores. The range is tested before rounding:
    // with a limit of 100, 100.4 is rejected, not rounded down.
    void number(const char* key, int lo, int hi, std::optional<int>& out) {
        const json_value* v = find(key);
        if (!v) return;
        if (v->kind == json_value::null_v) {
            out.reset();
            return;
        }
        if (v->kind != json_value::number_v || v->n < lo || v->n > hi) {
            rejected.push_back(key);
            return;
        }
        // The range check above makes the conversion fit an int; as the limits are whole numbers,
        // rounding cannot step outside them. 72.6 becomes 73.
        out = static_cast<int>(std::lround(v->n));
    }
    // Only true and false count. Unlike a number or a name, a flag has no unset state, so null is
    // rejected, as are 0 and 1.
    void flag(const char* key, bool& out) {
        const json_value* v = find(key);
        if (!v) return;
        if (v->kind != json_value::bool_v) {
            rejected.push_back(key);
            return;
        }
        out = v->b;
    }
    void name(const char* key, std::string& out) {
        const json_value* v = find(key);
        if (!v) return;
        if (v->kind == json_value::null_v) {
            out.clear();
            return;
        }
        if (v->kind != json_value::string_v || !valid_utf8_name(v->s)) {
            rejected.push_back(key);
            return;
        }
        out = v->s;
    }
    // Stores the position of the matching name, compared exactly, case included. A value that is
    // not a string skips the loop and is rejected.
    void choice(const char* key, const char* const* names, int count, int& out) {
        const json_value* v = find(key);
        if (!v) return;
        for (int i = 0; v->kind == json_value::string_v && i < count; ++i)
            if (v->s == names[i]) {
                out = i;
                return;
            }
        rejected.push_back(key);
    }
    // Tells whether the key is present, even if its value was null or rejected.
    bool has(const char* key) const { return find(key) != nullptr; }

  private:
    const json_value* find(const char* key) const {
        auto it = doc.members.find(key);
        return it == doc.members.end() ? nullptr : &it->second;
    }
    const json_value& doc;
    std::vector<std::string>& rejected;
};

// Escapes the quote and the backslash, the two printable characters the reader treats specially
// inside a string. Other bytes go out unchanged, so the text must hold no control characters.
void put_name(std::string& out, const std::string& s) {
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

// A file refused as a whole returns before anything is put in the values, so they are all
// defaults. A single bad value costs only its own key, and unknown keys are ignored.
settings_read parse_settings(const std::string& text) {
    settings_read result;
    if (text.size() > settings_file_limit) {
        result.problem = "Settings file is too large; the defaults are used.";
        return result;
    }
    json_value doc;
    reader r(text);
    // Tested before parsing, so that a blank file is called empty and not damaged.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        result.problem = "Settings file is empty; the defaults are used.";
        return result;
    }
    // The reader's error is empty here when the text is sound JSON of another kind, such as a list
    // or a bare number.
    if (!r.document(doc) || doc.kind != json_value::object_v) {
        result.problem = "Settings file is damaged (" +
                         (r.error.empty() ? std::string("not a JSON object") : r.error) +
                         "); the defaults are used.";
        return result;
    }
    auto version = doc.members.find("version");
    // A file without a version is read as the current one; a version written as a string is
    // refused.
    if (version != doc.members.end() &&
        !(version->second.kind == json_value::number_v && version->second.n == settings_version)) {
        result.problem = "Settings file is of an unknown version; the defaults are used.";
        return result;
    }
    std::vector<std::string> rejected;
    picker p(doc, rejected);
    player_settings& s = result.values;
    p.whole("music", level_min, level_max, s.music);
    p.whole("sounds", level_min, level_max, s.sounds);
    p.number("speech_volume", speech_min, speech_max, s.speech_volume);
    p.number("speech_rate", speech_min, speech_max, s.speech_rate);
    p.number("speech_pitch", speech_min, speech_max, s.speech_pitch);
    p.name("voice", s.voice);
    p.name("output_module", s.output_module);
    p.flag("say_menu_positions", s.say_positions);
    p.flag("jump_by_first_letter", s.jump_by_letter);
    p.flag("remember_menu_places", s.remember_places);
    p.number("rhythm_offset", -rhythm_offset_limit, rhythm_offset_limit, s.rhythm_offset);
    p.flag("large_print", s.large_print);
    p.whole("large_print_size", print_size_min, print_size_max, s.print_size);
    p.choice("large_print_colours", print_colour_names, print_colour_count, s.print_colours);
    p.flag("check_online", s.check_online);
    // Separates a file that says nothing about large print from one whose choices happen to equal
    // the defaults, which the values alone cannot show.
    result.has_large_print =
        p.has("large_print") || p.has("large_print_size") || p.has("large_print_colours");
    if (!rejected.empty()) {
        result.problem = "Settings file has values the game cannot use; their defaults are used:";
        for (std::size_t i = 0; i < rejected.size(); ++i)
            result.problem += (i ? ", " : " ") + rejected[i];
        result.problem += ".";
    }
    return result;
}

// Unset optionals and empty names are left out, so they read back as unset. The keys must match
// those in parse_settings, or a saved choice would be lost on the next load.
std::string settings_json(const player_settings& s) {
    std::string out = "{\n";
    // The value is inserted as given, so text has to pass through put_name first.
    auto line = [&out](const char* key, const std::string& value, bool last = false) {
        out += "  \"";
        out += key;
        out += "\": ";
        out += value;
        out += last ? "\n" : ",\n";
    };
    auto number = [](int v) { return std::to_string(v); };
    auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
    line("version", number(settings_version));
    line("music", number(s.music));
    line("sounds", number(s.sounds));
    if (s.speech_volume) line("speech_volume", number(*s.speech_volume));
    if (s.speech_rate) line("speech_rate", number(*s.speech_rate));
    if (s.speech_pitch) line("speech_pitch", number(*s.speech_pitch));
    if (!s.voice.empty()) {
        std::string v;
        put_name(v, s.voice);
        line("voice", v);
    }
    if (!s.output_module.empty()) {
        std::string v;
        put_name(v, s.output_module);
        line("output_module", v);
    }
    line("say_menu_positions", flag(s.say_positions));
    line("jump_by_first_letter", flag(s.jump_by_letter));
    line("remember_menu_places", flag(s.remember_places));
    if (s.rhythm_offset) line("rhythm_offset", number(*s.rhythm_offset));
    line("large_print", flag(s.large_print));
    line("large_print_size", number(s.print_size));
    std::string colours;
    // The index must lie between 0 and print_colour_count - 1, as any index stored by the picker's
    // choice does.
    put_name(colours, print_colour_names[s.print_colours]);
    line("large_print_colours", colours);
    // The closing line takes no comma, which the reader would refuse before the brace, so it has
    // to be one that is written unconditionally.
    line("check_online", flag(s.check_online), true);
    out += "}\n";
    return out;
}
