// Text made fit for speech-dispatcher: valid UTF-8, no control characters, a bounded length.
#pragma once

#include <cstddef>
#include <string>

// Longest text handed to the service, in bytes. Even at a fast speaking rate this is well over
// half an hour of speech, while a text of megabytes would hold the game for seconds on its way.
constexpr std::size_t speech_text_limit = 32768;

// The text up to its first NUL byte, with every byte that is not part of a valid UTF-8 sequence
// replaced by U+FFFD, a tab turned into a space, other control characters except line breaks
// (CR, LF) dropped, and cut after at most speech_text_limit bytes at a character boundary.
// The service refuses invalid UTF-8 and then fails every later request on that connection.
std::string speech_text(const std::string& text);
