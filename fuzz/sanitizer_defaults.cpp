// Sanitizer defaults built into every program of a sanitizer build, so that tests, the game and
// the fuzzers all report alike without a word in their environment.
//
// The leaks listed are the platform libraries' own, never ours: made once per process by the
// window system's GL driver and Allegro, and by the speech client (through GLib and vasprintf,
// which our code never calls) when it fails to reach a speech service.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:al_create_thread\n"
           "leak:_al_xglx_config_create_context\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libX11.so\n"
           "leak:libXext.so\n"
           "leak:swrast_dri.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libspeechd.so\n"
           "leak:__vasprintf_internal\n";
}

#include <dlfcn.h>

// The software GL driver is unloaded when the window closes, and the one allocation it never
// frees would then come from an unnamed module that no suppression can match. Held open from
// the start, it stays named.
__attribute__((constructor)) static void keep_gl_driver_loaded() {
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
}
