// The player's voice on the speech connection, and the history of what was said to them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class ssip_client;

// Unset values and empty names leave the service's own defaults alone.
struct speech_params {
    std::optional<int> volume;
    std::optional<int> rate;
    std::optional<int> pitch;
    std::string voice;
    std::string output_module;
    // The language of the texts ("es"): the service picks a voice of it. Empty: its default.
    std::string language;
};

// The parameters every connection gets; applied at once to the open one, if any.
void set_speech_params(const speech_params& p);
const speech_params& current_speech_params();
// Called by the screen reader on each connection it opens.
void apply_speech_params(ssip_client& connection);
// The service's current rate (or pitch, volume) on the open connection, 0 without one.
int speech_rate_now();
int speech_pitch_now();
int speech_volume_now();
// What the service offers: its output modules, and the voices of the current module.
std::vector<std::string> speech_output_modules();
std::vector<std::string> speech_voices();

// The texts last spoken, newest last; the quick keys read them back.
class speech_history {
  public:
    static constexpr std::size_t limit = 30;
    static void record(const std::string& text);
    // The newest text, and the review cursor back at it; empty when nothing was said yet.
    static std::string latest();
    // One text further back from the cursor (staying on the oldest); empty when none.
    static std::string step_back();
    static std::vector<std::string> texts();
    static void clear();

    // While one lives, speech is not recorded: the quick keys' own answers and read-backs.
    class unrecorded {
      public:
        unrecorded();
        ~unrecorded();
        unrecorded(const unrecorded&) = delete;
        unrecorded& operator=(const unrecorded&) = delete;
    };
    static bool recording();
};
