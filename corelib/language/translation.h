// The player's language: the program's texts from gettext's catalogs (text domain "gloam-manor"),
// in the language the desktop's locale or the player's setting chooses.
#pragma once

#include <libintl.h>

#include <string>
#include <utility>
#include <vector>

// A text as the player hears it, and a text only marked for the catalog (translated where used).
#define _(text) gettext(text)
#define N_(text) text

constexpr const char* text_domain = "gloam-manor";
// The marked pseudo-language the tests run under; never offered in the Settings menu.
constexpr const char* pseudo_language = "en@pseudo";

// Binds the text domain to the catalogs: a "locale" folder beside the program when there is one
// (a run in the build tree), else the system's folder. Then applies the desktop's language.
void start_translation(const std::string& program_folder);
// The catalogs' folder in use.
const std::string& catalog_folder();
// Speaks `code` ("es", "en@pseudo"); empty follows the desktop. A code that is no plain language
// name is taken as empty.
void use_language(const std::string& code);
// The language the texts are in now: the first of the list in force that has a catalog, else
// "" (the source texts, English).
std::string current_language();
// The desktop's choice, from LANGUAGE, LC_ALL, LC_MESSAGES, LANG as the program found them:
// a colon-separated list, "C" when it asks for the untranslated texts.
const std::string& desktop_languages();
// The languages with a catalog of the program's texts, sorted, without the pseudo-language.
std::vector<std::string> catalog_languages();
// A language's name in that language ("Español" for "es"); the code itself when unknown.
std::string language_name(const std::string& code);
// Whether `code` can name a language: letters, digits, '_', '@', '.', '-', at most 30 bytes.
bool plain_language_code(const std::string& code);
// The speech service's form of a language: "es" for "es_ES.UTF-8"; empty for none or "C".
std::string speech_language(const std::string& code);

// A translated sentence with its named places filled: fill(_("{n} of {count}"), {{"n", "3"},
// {"count", "7"}}). A place without a value stays as written. The whole sentence is one text, so a
// language may put its parts in its own order.
std::string fill(const std::string& text,
                 std::initializer_list<std::pair<const char*, std::string>> values);
// ngettext's text for n, filled, with {n} standing for n.
std::string plural(const char* one, const char* many, long n,
                   std::initializer_list<std::pair<const char*, std::string>> values = {});

// A text file in the player's language, beside the English one ("credits.txt.es" for
// "credits.txt"), when there is one; else the path itself.
std::string file_in_language(const std::string& path);

// A game's or kit's own catalog: `domain` bound to `folder` (catalogs as folder/LANG/LC_MESSAGES/
// domain.mo), same language as the program.
void bind_catalog(const std::string& domain, const std::string& folder);
// A text from `domain`'s catalog, falling back to the program's catalog, then to the text itself.
std::string translate(const std::string& text, const std::string& domain);
std::string translate_plural(const std::string& one, const std::string& many, unsigned long n,
                             const std::string& domain);
