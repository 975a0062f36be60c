/* The anchor for the start-up and idle benchmarks: what a bare Allegro program costs.
 *   bare_allegro start           display, keyboard and audio installed, then exit
 *   bare_allegro voice SECONDS   audio installed and a voice with a mixer attached, idle
 *   bare_allegro parked SECONDS  the same with the voice stopped
 * Built and run by bench/shell_start.sh and bench/idle_cpu.sh. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "start";
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) return 1;
    if (strcmp(mode, "start") == 0) {
        ALLEGRO_DISPLAY* d = al_create_display(320, 200);
        if (!d || !al_install_keyboard() || !al_install_audio()) return 1;
        al_destroy_display(d);
        return 0;
    }
    if (!al_install_audio()) return 1;
    ALLEGRO_VOICE* v = al_create_voice(44100, ALLEGRO_AUDIO_DEPTH_INT16, ALLEGRO_CHANNEL_CONF_2);
    ALLEGRO_MIXER* m = al_create_mixer(44100, ALLEGRO_AUDIO_DEPTH_FLOAT32, ALLEGRO_CHANNEL_CONF_2);
    if (!v || !m || !al_attach_mixer_to_voice(m, v)) return 1;
    if (strcmp(mode, "parked") == 0) al_set_voice_playing(v, false);
    if (strcmp(mode, "novoice") == 0) {
        al_detach_mixer(m);
        al_destroy_voice(v);
    }
    printf("ready\n");
    fflush(stdout);
    al_rest(argc > 2 ? atof(argv[2]) : 10);
    return 0;
}
