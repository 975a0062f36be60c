// The large-print view's font: which file it is drawn with, found once before the window opens.
#pragma once

#include <string>

// A font the player names in GLOAM_MANOR_FONT is the only one tried; otherwise DejaVu Sans Bold
// where Debian puts it, else whatever fontconfig offers for it or for a bold sans-serif. The
// font's file, or "" with why in the second member.
struct print_font_found {
    std::string path, why_not;
};
print_font_found find_print_font();
