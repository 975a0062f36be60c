// Text screens: a text file, or a few fixed lines, reviewed line by line in the audio menu.
#pragma once

#include <string>
#include <vector>

#include <allegro5/allegro.h>

// "credits.txt" from the resources directory; returns silently if it cannot be read.
void credits();
// "manual.txt" from the resources directory, likewise.
void instructions();
// The fixed credits screen of a game on the engine, drawn on disp.
void credits(ALLEGRO_DISPLAY* disp, std::string gameName);

// tqx.credits: the file-based credits screen.
void credits_luabridge();

// The lines of a file as the screens show them: each with its terminator, a line of more than
// 32767 bytes in pieces of that size. False if the file cannot be opened.
bool read_text_lines(const std::string& file, std::vector<std::string>& lines);
