// Fuzz harness: any file loaded as a 2D sound loads or fails, never a crash; a loaded one plays.
#include <cstdint>
#include <cstdlib>

#include <allegro5/allegro.h>
#include <allegro5/allegro_audio.h>

extern "C" {
#include <libavutil/log.h>
}

#include "corelib/allegro_stuff/sound.h"
#include "fuzz/scratch_file.h"

namespace {

// Keeps the audio graph (voice, mixer) alive between inputs, as a running game does.
sound* keeper = nullptr;

// Audio torn down before the libraries' exit handlers run: OpenAL asserts on a device still open.
void tear_down() {
    delete keeper;
    keeper = nullptr;
    al_uninstall_audio();
    al_uninstall_system();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    // Audio without a sound server: Allegro's OpenAL driver on OpenAL Soft's null device.
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr)) std::abort();
    al_set_config_value(al_get_system_config(), "audio", "driver", "openal");
    keeper = new sound();
    if (!al_is_audio_installed()) {
        std::fputs("fuzz_sound: no audio could be installed\n", stderr);
        std::abort();
    }
    std::atexit(tear_down);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static scratch_file file;
    file.write(data, size);
    {
        sound s;
        if (s.load(file.path(), "")) {
            s.set_pitch(250);
            s.set_pan(-40);
            s.play();
            s.stop();
        }
    }
    // Every input is a new file under the same name: drop it from the class-wide cache, with
    // any decoding of it still to come.
    sound::drop_cached(file.path());
    return 0;
}
