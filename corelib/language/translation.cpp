// The player's language: the program's texts from gettext's catalogs, in the language the
// desktop's locale or the player's setting chooses.
#include "corelib/language/translation.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <set>

#ifndef GLOAM_LOCALE_DIR
// The fallback catalog folder when the build defines none. start_translation keeps it when it
// finds neither a "locale" folder beside the program nor an installed tree around it.
#define GLOAM_LOCALE_DIR "/usr/share/locale"
#endif

// glibc caches every text it has looked up; a changed language list must drop the cache.
extern "C" int _nl_msg_cat_cntr;

namespace {

// The catalogs' root. gettext is bound to it once in start_translation, and current_language and
// catalog_languages look through the same folder themselves, so the binding and this variable must
// stay equal.
std::string folder = GLOAM_LOCALE_DIR;
// Empty until start_translation has run; use_language takes empty as "C".
std::string desktop;
// The list use_language applied last. It may hold several entries separated by colons, such as
// "pt_BR:es", so it is not necessarily one language.
std::string list_in_force = "C";

bool is_file(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An unset variable and an empty one both come back as "", which lets the callers test with
// empty() alone.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The last test matches a prefix, so "C.UTF-8" counts as untranslated too.
bool untranslated(const std::string& locale) {
    return locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0;
}

// gettext's own fallbacks for one entry: "es_ES.UTF-8@x" is also looked up as "es_ES@x",
// "es@x", "es_ES" and "es".
std::vector<std::string> variants(const std::string& entry) {
    std::string lang = entry, modifier;
    if (auto at = lang.find('@'); at != std::string::npos) {
        modifier = lang.substr(at);
        lang.erase(at);
    }
    // Without a '.', find gives npos and substr keeps the whole name; the '_' cut below works the
    // same way.
    std::string no_codeset = lang.substr(0, lang.find('.'));
    std::string base = no_codeset.substr(0, no_codeset.find('_'));
    std::vector<std::string> out;
    // From the most specific name to the least: "pt_BR.UTF-8" gives "pt_BR.UTF-8", "pt_BR", "pt".
    // The caller takes the first that has a catalog, so the order decides the result.
    for (const std::string& l : {lang, no_codeset, base}) {
        if (!modifier.empty()) out.push_back(l + modifier);
        out.push_back(l);
    }
    // A plain "es" yields the same name three times in a row; neighbouring repeats are dropped to
    // spare file checks.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Splits a LANGUAGE list at its colons and skips empty parts: "es::de" gives "es" and "de". After
// the last part, start becomes size + 1, which ends the loop.
std::vector<std::string> entries(const std::string& list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start) out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The layout gettext itself uses below a bound folder: "es" under "/usr/share/locale" gives
// "/usr/share/locale/es/LC_MESSAGES/gloam-manor.mo".
std::string catalog_of(const std::string& lang, const std::string& domain,
                       const std::string& base) {
    return base + "/" + lang + "/LC_MESSAGES/" + domain + ".mo";
}

} // namespace

// Meant to run before any other call changes the language: it reads LANGUAGE from the environment,
// and use_language at its end overwrites that variable. A second run would take the program's own
// choice for the desktop's.
void start_translation(const std::string& program_folder) {
    // gettext's order: LANGUAGE (a list) first, then the locale of messages.
    desktop = env("LANGUAGE");
    // The first non-empty one wins, in the order the C library uses for the messages category.
    std::string locale = env("LC_ALL");
    if (locale.empty()) locale = env("LC_MESSAGES");
    if (locale.empty()) locale = env("LANG");
    if (desktop.empty() || desktop == "C" || desktop == "POSIX") desktop = locale;
    // From here desktop is never empty: with LANGUAGE unset and LANG "C.UTF-8", it becomes "C".
    if (untranslated(desktop)) desktop = "C";
    // Installed, the program lies in PREFIX/lib/games/gloam-manor and the catalogs in
    // PREFIX/share/locale, wherever PREFIX is.
    const std::string beside = program_folder + "/locale";
    // Three steps up from "/usr/lib/games/gloam-manor" is "/usr", so this names
    // "/usr/share/locale". The 22 below is the length of "/lib/games/gloam-manor", and the size
    // must exceed it, so a prefix has to stand in front.
    const std::string installed = program_folder + "/../../../share/locale";
    if (!program_folder.empty() && is_folder(beside))
        folder = beside;
    else if (program_folder.size() > 22 &&
             program_folder.compare(program_folder.size() - 22, 22, "/lib/games/gloam-manor") ==
                 0 &&
             is_folder(installed))
        folder = installed;
    // These calls fix where the texts come from, their encoding whatever the locale's character
    // set, and the domain that plain gettext and ngettext use.
    bindtextdomain(text_domain, folder.c_str());
    bind_textdomain_codeset(text_domain, "UTF-8");
    textdomain(text_domain);
    // The C library's own messages (strerror's, in log lines) stay English, as before the
    // program chose a language for its texts.
    bindtextdomain("libc", "/nonexistent");
    use_language("");
}

const std::string& catalog_folder() {
    return folder;
}

const std::string& desktop_languages() {
    return desktop;
}

// Switches the whole process: LANGUAGE and the messages locale are changed together, and programs
// started afterwards inherit the variable. A refused code ends up at the desktop's list, exactly
// like an empty one.
void use_language(const std::string& code) {
    std::string list = plain_language_code(code) ? code : "";
    if (list.empty()) list = desktop.empty() ? "C" : desktop;
    list_in_force = list;
    // The catalogs follow LANGUAGE alone: messages in the C locale would ignore it, and a UTF-8
    // one needs no locale installed.
    if (list == "C") {
        setenv("LANGUAGE", "C", 1);
        std::setlocale(LC_MESSAGES, "C");
    } else {
        setenv("LANGUAGE", list.c_str(), 1);
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    }
    // Last, after both the variable and the locale are in place, so that texts looked up again are
    // found under the new choice.
    ++_nl_msg_cat_cntr;
}

// Repeats gettext's search by looking for the catalog files, since gettext does not tell which
// catalog it used. The result is the folder's name, not the list's entry: "es_ES.UTF-8" gives "es"
// when only that catalog exists. Each call checks the disk again.
std::string current_language() {
    if (list_in_force == "C") return "";
    for (const std::string& entry : entries(list_in_force)) {
        // An untranslated entry ends the search: in "fr:C:es" without a French catalog the answer
        // is "", even if a Spanish one exists.
        if (untranslated(entry)) return "";
        for (const std::string& v : variants(entry))
            if (is_file(catalog_of(v, text_domain, folder))) return v;
    }
    return "";
}

std::string file_in_language(const std::string& path) {
    const std::string lang = current_language();
    if (lang.empty()) return path;
    // The full name first, then the bare language: for "pt_BR", "credits.txt.pt_BR" comes before
    // "credits.txt.pt".
    for (const std::string& code : {lang, lang.substr(0, lang.find_first_of("_.@"))})
        if (is_file(path + "." + code)) return path + "." + code;
    return path;
}

// The set does the sorting, by bytes. A folder that cannot be opened gives an empty list.
std::vector<std::string> catalog_languages() {
    std::set<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == pseudo_language) continue;
            // A folder alone is not enough: system locale folders hold many languages that have no
            // catalog for this program.
            if (plain_language_code(name) && is_file(catalog_of(name, text_domain, folder)))
                found.insert(name);
        }
        ::closedir(d);
    }
    return {found.begin(), found.end()};
}

std::string language_name(const std::string& code) {
    static const struct {
        const char* code;
        const char* name;
    } names[] = {
        {"ca", "Català"},
        {"cs", "Čeština"},
        {"de", "Deutsch"},
        {"el", "Ελληνικά"},
        {"en", "English"},
        {"eo", "Esperanto"},
        {"es", "Español"},
        {"fi", "Suomi"},
        {"fr", "Français"},
        {"hu", "Magyar"},
        {"it", "Italiano"},
        {"nl", "Nederlands"},
        {"pl", "Polski"},
        {"pt", "Português"},
        {"pt_BR", "Português do Brasil"},
        {"ru", "Русский"},
        {"sv", "Svenska"},
        {"tr", "Türkçe"},
        {"uk", "Українська"},
        {pseudo_language, "[~ Pseudo ~]"},
    };
    // Only exact codes match: "pt_BR" has its own row, while "es_ES" has none and comes back as it
    // is.
    for (const auto& n : names)
        if (code == n.code) return n.name;
    return code;
}

// Codes and domains that pass here become parts of paths and of LANGUAGE. Without '/' a name stays
// one path component, and without ':' it stays one entry of the list.
bool plain_language_code(const std::string& code) {
    if (code.empty() || code.size() > 30) return false;
    // Explicit ranges rather than isalpha keep the answer the same in every locale.
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '@' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return code != "." && code != ".." && code.find("..") == std::string::npos;
}

std::string speech_language(const std::string& code) {
    // The pseudo-language is caught here because the cut below would turn it into "en".
    if (untranslated(code) || code == pseudo_language) return "";
    // The service's voices are chosen by the language alone ("es" for "es_ES.UTF-8").
    return code.substr(0, code.find_first_of("_.@"));
}

// One pass from left to right: values are copied in and not scanned again, so braces inside a
// value stay as they are.
std::string fill(const std::string& text,
                 std::initializer_list<std::pair<const char*, std::string>> values) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        // A '{' that is never closed ends the loop, and the append after it copies the rest
        // unchanged.
        if (close == std::string::npos) break;
        const std::string name = text.substr(open + 1, close - open - 1);
        out.append(text, at, open - at);
        const std::pair<const char*, std::string>* found = nullptr;
        // There is no break, so the last of several values with the same name is used.
        for (const auto& v : values)
            if (name == v.first) found = &v;
        if (found)
            out += found->second;
        else
            out.append(text, open, close - open + 1);
        at = close + 1;
    }
    out.append(text, at, std::string::npos);
    return out;
}

std::string plural(const char* one, const char* many, long n,
                   std::initializer_list<std::pair<const char*, std::string>> values) {
    // The plural form is chosen by the size of the number while the text shows its sign: -1 takes
    // the form for 1 and reads "-1".
    const unsigned long count =
        n < 0 ? static_cast<unsigned long>(-n) : static_cast<unsigned long>(n);
    std::string text = fill(ngettext(one, many, count), values);
    // Filled after the caller's values, so an "n" given among them takes precedence.
    return fill(text, {{"n", std::to_string(n)}});
}

void bind_catalog(const std::string& domain, const std::string& catalogs) {
    // Rebinding the program's own domain would send its texts to another folder, so that is
    // ignored, as are an unusable domain and an empty folder.
    if (!plain_language_code(domain) || domain == text_domain || catalogs.empty()) return;
    // gettext opens the catalogs when a text is first asked for: a relative folder would then
    // depend on the working directory of that moment.
    std::string where = catalogs;
    if (where[0] != '/') {
        char here[4096];
        if (!::getcwd(here, sizeof here)) return;
        where = std::string(here) + "/" + where;
    }
    bindtextdomain(domain.c_str(), where.c_str());
    bind_textdomain_codeset(domain.c_str(), "UTF-8");
}

std::string translate(const std::string& text, const std::string& domain) {
    // gettext answers an empty text with the catalog's header entry, which must not reach the
    // player.
    if (text.empty()) return text;
    if (!domain.empty()) {
        const char* t = dgettext(domain.c_str(), text.c_str());
        // dgettext returns the very pointer it was given when it finds no translation, so
        // comparing addresses detects a miss even where a translation equals its source.
        if (t != text.c_str()) return t;
    }
    return gettext(text.c_str());
}

std::string translate_plural(const std::string& one, const std::string& many, unsigned long n,
                             const std::string& domain) {
    if (!domain.empty()) {
        const char* t = dngettext(domain.c_str(), one.c_str(), many.c_str(), n);
        // A miss returns one of the two arguments, so both are compared before the program's
        // catalog is tried.
        if (t != one.c_str() && t != many.c_str()) return t;
    }
    return ngettext(one.c_str(), many.c_str(), n);
}
