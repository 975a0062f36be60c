// Watching the 2D output for a sound server that has gone away or stopped answering.
#pragma once

#include <allegro5/allegro_audio.h>

// What the mixer feeding the voice did over a stretch of time says about the output:
// running, it makes about its rate of frames a second (silence too, while nothing plays);
// stalled, it makes none (or few, if it stopped during the stretch), held by a server that takes
// nothing; lost, it makes them many times faster than real time, since every write to a server that
// has gone fails at once (the library's output thread then spins).
enum class output_state { running, stalled, lost };

// Judges `frames` made in `seconds` by a mixer of `rate` Hz. Too short a stretch to tell
// (under a tenth of a second) counts as running.
output_state judge_output(double frames, double seconds, double rate);

// Whether `frames` made in `seconds`, however short, can only be a lost output: a healthy one
// never makes more than a few seconds' worth at once, while a lost one spins through that many in
// a few milliseconds. For a look that cannot wait for a stretch long enough to judge.
bool plainly_lost(double frames, double seconds, double rate);

// Counts the frames `mixer` makes, from the library's mixing thread; false if the library
// refused. One mixer is counted at a time: the last one given.
bool count_mixed_frames(ALLEGRO_MIXER* mixer);
// The frames counted so far.
unsigned long long mixed_frames();

// The looks of the program's waits at the output: each judges the frames made since the one
// before. A look at another voice than the last starts afresh.
class output_watch {
  public:
    output_state look(const ALLEGRO_VOICE* voice, double now, double rate);
    // Whether the last look judged a short stretch (under a second), so that a server that
    // stopped just now shows in it: a long one (after a long rest) may hide it.
    bool recent() const { return judged < 1.0; }
    // Whether the voice is plainly lost by what it made since the last look (plainly_lost);
    // the looks' stretch is left as it is.
    bool lost_now(const ALLEGRO_VOICE* voice, double now, double rate) const;
    // The watched voice is gone: the next look starts afresh, even on a new voice at its address.
    void forget() { watched = nullptr; }

  private:
    double judged = 1e9;
    const ALLEGRO_VOICE* watched = nullptr;
    unsigned long long frames = 0;
    double since = 0;
};

// Whether a voice can be made without waiting on a sound server that has stopped answering
// (making one waits for the server's handshake, for ever if it is stopped): false when a server
// took the connection and did not answer within `seconds`. No server at all, or one that
// refuses, is no reason to wait: true, and the library finds out for itself.
bool sound_server_answers(double seconds);
