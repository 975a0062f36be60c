// What the sound class's three files share: sound.cpp (the object), sound_graph.cpp (the audio
// graph, parking and waking the output) and sound_decoding.cpp (progressive decoding). Nothing
// else includes it.
#pragma once

#include <set>
#include <string>

class sound;

namespace sound_parts {

// Every live object, so that the graph and the decoding can ask which of them plays what.
extern std::set<const sound*> live_sounds;

// "default" feeds the voice; the hidden level mixer under it carries every game sound.
extern const char* const default_mixer;
extern const char* const sounds_mixer;

// Installs whatever of system, audio and codecs is missing.
void install_audio();

// Whether some object's play waits for the rest of its file.
extern bool pending_starts;
// Whether only the first part of this file is decoded (the rest comes at the next idle moment).
bool decoded_in_part(const std::string& file);
// Whether this file plays while the rest of it is still being decoded.
bool still_filling(const std::string& file);
// Drops every decoding still to come, before the samples it writes into go.
void forget_decoding();

} // namespace sound_parts
