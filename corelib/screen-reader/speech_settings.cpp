// The player's voice on the speech connection, and the history of what was said to them.
#include "corelib/screen-reader/speech_settings.h"

#include <cstdlib>
#include <deque>
#include <utility>

#include "corelib/language/translation.h"
#include "corelib/screen-reader/screen_reader.h"
#include "corelib/screen-reader/ssip_client.h"

namespace {

speech_params params;
std::deque<std::string> history;
// How far back the review is: 0 = the newest text.
std::size_t review = 0;
int unrecorded_depth = 0;

// A name as one word of a request: no line break or other control character may end it early.
std::string request_word(const std::string& name) {
    std::string clean;
    for (char c : name)
        if (static_cast<unsigned char>(c) >= ' ') clean += c;
    return clean;
}

// Whether the module has a voice of the language ("es" also finds "es-419"); true when it lists
// no voices at all, since then nothing can be known.
bool has_voice_of(ssip_client& c, const std::string& language) {
    std::vector<std::string> lines;
    if (!c.query("LIST SYNTHESIS_VOICES", lines) || lines.empty()) return true;
    for (const std::string& line : lines) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string lang = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        for (char& ch : lang)
            if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
        if (lang.compare(0, language.size(), language) == 0 &&
            (lang.size() == language.size() || lang[language.size()] == '-' ||
             lang[language.size()] == '_'))
            return true;
    }
    return false;
}

// A language without a voice is left to the service's default, and the player told so once.
void ask_language(ssip_client& c, const std::string& language) {
    static std::string told;
    if (has_voice_of(c, language)) {
        c.set("LANGUAGE " + request_word(language));
        return;
    }
    if (told == language) return;
    told = language;
    c.speak(fill(_("No voice speaks {language} here: the default voice speaks instead."),
                 {{"language", language_name(language)}}));
}

// The module first: a voice name belongs to the module that lists it.
void apply(ssip_client& c, const speech_params& p) {
    if (!p.output_module.empty()) c.set("OUTPUT_MODULE " + request_word(p.output_module));
    if (!p.language.empty()) ask_language(c, p.language);
    if (!p.voice.empty()) c.set("SYNTHESIS_VOICE " + request_word(p.voice));
    if (p.rate) c.set("RATE " + std::to_string(*p.rate));
    if (p.pitch) c.set("PITCH " + std::to_string(*p.pitch));
    if (p.volume) c.set("VOLUME " + std::to_string(*p.volume));
}

// A connection to ask with: the readers' shared one, opened for the question if need be.
template <class F> auto ask(F f, decltype(f(std::declval<ssip_client&>())) none) {
    screen_reader reader;
    if (!reader.sd_is_available()) return none;
    return f(*screen_reader::sd);
}

// The first line of an answer as a number, or `none`.
int number_answer(ssip_client& c, const char* request, int none) {
    std::vector<std::string> lines;
    if (!c.query(request, lines) || lines.empty()) return none;
    char* end = nullptr;
    const long v = std::strtol(lines.front().c_str(), &end, 10);
    return end == lines.front().c_str() ? none : static_cast<int>(v);
}

int in_range(int v) {
    return v < -100 ? -100 : v > 100 ? 100 : v;
}

} // namespace

void set_speech_params(const speech_params& p) {
    const speech_params old = params;
    params = p;
    ssip_client* sd = screen_reader::sd;
    if (!sd || !sd->is_open()) return;
    // The service has no way back to its own defaults on a connection that set a value, so
    // giving one up takes a fresh connection, opened by the next text spoken.
    const bool given_up = (old.rate && !p.rate) || (old.pitch && !p.pitch) ||
                          (old.volume && !p.volume) || (!old.voice.empty() && p.voice.empty()) ||
                          (!old.output_module.empty() && p.output_module.empty()) ||
                          (!old.language.empty() && p.language.empty());
    if (given_up) {
        sd->close();
        return;
    }
    // Only what changed: a new module would otherwise be asked for its voice again.
    speech_params changed;
    if (old.output_module != p.output_module) changed.output_module = p.output_module;
    if (old.language != p.language) changed.language = p.language;
    if (old.voice != p.voice || !changed.output_module.empty() || !changed.language.empty())
        changed.voice = p.voice;
    if (old.rate != p.rate) changed.rate = p.rate;
    if (old.pitch != p.pitch) changed.pitch = p.pitch;
    if (old.volume != p.volume) changed.volume = p.volume;
    apply(*sd, changed);
}

const speech_params& current_speech_params() {
    return params;
}

void apply_speech_params(ssip_client& connection) {
    apply(connection, params);
}

int speech_rate_now() {
    return ask([](ssip_client& c) { return in_range(number_answer(c, "GET RATE", 0)); }, 0);
}

int speech_pitch_now() {
    return ask([](ssip_client& c) { return in_range(number_answer(c, "GET PITCH", 0)); }, 0);
}

int speech_volume_now() {
    return ask([](ssip_client& c) { return in_range(number_answer(c, "GET VOLUME", 100)); }, 100);
}

std::vector<std::string> speech_output_modules() {
    return ask(
        [](ssip_client& c) {
            std::vector<std::string> names;
            c.query("LIST OUTPUT_MODULES", names);
            return names;
        },
        std::vector<std::string>());
}

// Each voice comes as its name, language and variant, separated by tabs.
std::vector<std::string> speech_voices() {
    return ask(
        [](ssip_client& c) {
            std::vector<std::string> lines, names;
            c.query("LIST SYNTHESIS_VOICES", lines);
            for (const std::string& line : lines) {
                const std::string name = line.substr(0, line.find('\t'));
                if (!name.empty()) names.push_back(name);
            }
            return names;
        },
        std::vector<std::string>());
}

void speech_history::record(const std::string& text) {
    if (!recording() || text.empty()) return;
    history.push_back(text);
    if (history.size() > limit) history.pop_front();
    review = 0;
}

std::string speech_history::latest() {
    review = 0;
    return history.empty() ? std::string() : history.back();
}

std::string speech_history::step_back() {
    if (history.empty()) return std::string();
    if (review + 1 < history.size()) ++review;
    return history[history.size() - 1 - review];
}

std::vector<std::string> speech_history::texts() {
    return std::vector<std::string>(history.begin(), history.end());
}

void speech_history::clear() {
    history.clear();
    review = 0;
}

speech_history::unrecorded::unrecorded() {
    ++unrecorded_depth;
}

speech_history::unrecorded::~unrecorded() {
    --unrecorded_depth;
}

bool speech_history::recording() {
    return unrecorded_depth == 0;
}
