// The player's Settings menu: levels, voice and menu options, changed with Left and Right.
#pragma once

class sound;

// Runs until Back or Escape. Every change is heard at once and saved; select and move are the
// cue sounds (either may be null).
void settings_menu(sound* select, sound* move);
