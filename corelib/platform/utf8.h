// UTF-8 as the speech service and the settings file take it: one rule for what is valid.
#pragma once

#include <cstddef>
#include <string>

// The length of the valid UTF-8 sequence starting at s[i] (1 to 4), with its code point in cp,
// or 0 when the byte there starts none: a stray continuation byte, a lead byte that no code point
// uses (C0, C1, F5 to FF), a sequence cut short, an overlong form, a surrogate or a code point
// above U+10FFFF.
std::size_t utf8_sequence(const std::string& s, std::size_t i, unsigned long& cp);

// The control characters: C0, DEL and C1.
bool is_control_code(unsigned long cp);
