// One playable copy of an audio file on the 2D mixer, and the audio graph all copies share. The
// class is in three files: sound.cpp (the object), sound_graph.cpp (the graph, parking and waking
// the output), sound_decoding.cpp (decoding, a long file while it plays).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <allegro5/allegro_audio.h>

// Decodes a whole audio file into a new sample (44100 Hz, 16-bit, mono or stereo) for the caller
// to destroy; null when the file cannot be decoded or holds no sound, or when Allegro's system
// and audio add-on are not installed (al_install_system, al_install_audio), which samples need.
ALLEGRO_SAMPLE* load_sample_file(const std::string& file);
// The same for at most about max_frames frames (all of them if 0); *cut tells whether the file
// went on beyond them.
ALLEGRO_SAMPLE* load_sample_start(const std::string& file, int max_frames, bool* cut);

// The player's levels in percent of the game's own mix (0 to 100): the sounds played on the mixer
// "music", and all others. Kept for the mixers made later.
void set_output_levels(int music, int sounds);

class sound {
  public:
    sound();
    ~sound();
    sound(const sound&) = delete;
    sound& operator=(const sound&) = delete;

    bool load(const std::string& file, const std::string& mixer);

    double get_pan() const;
    bool set_pan(double pan_value);
    void set_pan_noreturn(double pan_value);
    double get_gain() const;
    bool set_gain(double gain);
    void set_gain_noreturn(double gain);
    double get_pitch() const;
    bool set_pitch(double pitch);
    void set_pitch_noreturn(double pitch);
    bool get_loop() const;
    bool set_loop(bool loop);
    void set_loop_noreturn(bool loop);

    bool play();
    bool pause();
    bool stop();
    bool is_playing() const;
    // How long the sound still plays at its pitch: 0 when it is not playing, infinity when it
    // loops. For waits, which must not outlast it by much (a stalled server holds it playing).
    double seconds_left() const;
    bool get_paused() const;
    bool get_active() const;

    void preload(const std::vector<std::string>& sounds);

    // Called by the program's waits (rests, menus, waits on a sound): once nothing has played
    // for a few seconds the output voice is taken down, since an open voice keeps a mixer thread
    // and the sound server's stream busy even in silence. The next play() sets it up again.
    // A voice whose server has gone is made anew, on the server's return if need be.
    static void tend_output();
    // Whether the voice is taken down for want of sound (voice is null then).
    static bool output_parked();

    // The shared audio graph: built by the first object, torn down with the last.
    static int sounds;
    static ALLEGRO_VOICE* voice;
    static std::map<std::string, ALLEGRO_MIXER*> mixers;
    static std::map<std::string, ALLEGRO_SAMPLE*> samples;
    // Forgets a file's cached sample and whatever of it is still to be decoded, so that a file
    // written anew under the same name loads afresh. False, and nothing forgotten, while a copy
    // still uses it.
    static bool drop_cached(const std::string& file);

  private:
    struct instance_deleter {
        void operator()(ALLEGRO_SAMPLE_INSTANCE* p) const;
    };
    using instance_ptr = std::unique_ptr<ALLEGRO_SAMPLE_INSTANCE, instance_deleter>;

    double dB2lin(double dB);
    double pan(double doubleval);
    // Diagnostic hook for this class's failure messages; they are deliberately discarded.
    void log(const std::string& s);

    // The object (sound.cpp). Its instance if it still belongs to the live graph, else null
    // (see graph_epoch).
    ALLEGRO_SAMPLE_INSTANCE* instance() const;
    ALLEGRO_SAMPLE_INSTANCE* live_instance() const;
    bool standing_still(ALLEGRO_SAMPLE_INSTANCE* i) const;
    bool load_file(const std::string& file, const std::string& mixer, bool defer);

    // The graph (sound_graph.cpp).
    bool ensure_graph();
    static bool open_voice();
    ALLEGRO_MIXER* make_mixer(const std::string& name);
    static bool audio_usable();
    static void forget_lost_graph();
    static void destroy_graph();
    static bool wake_output();
    static void park_output();

    // The decoding (sound_decoding.cpp).
    static ALLEGRO_SAMPLE* cached_sample(const std::string& file, bool defer);
    static void finish_pending_starts();
    static void finish_partial(const std::string& file);
    static void fill_ahead(bool at_play = false);
    static void finish_filling(const std::string& file);
    static void fit_sample(const std::string& file, size_t frames);

    bool looping;
    double panval;
    double gainval;
    double pitchval;
    bool paused;
    bool active;
    instance_ptr si;
    // The graph generation si was made in. If audio is uninstalled under us (a failed window
    // start-up does that), Allegro frees every voice, mixer, sample and instance itself; the
    // generation moves on and older pointers are dropped, never touched again.
    unsigned si_epoch = 0;
    static unsigned graph_epoch;
    // Where pause() stopped: the library rewinds a stopped instance, a resume must not.
    unsigned paused_position = 0;
    // The cache key of the file si plays, and whether a play waits for the rest of it.
    std::string file_name;
    bool start_pending = false;
    // Where is_playing last saw the position, and since when (negative: not yet since a play).
    mutable unsigned seen_position = 0;
    mutable double seen_since = -1;
};
