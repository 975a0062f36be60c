// Sanitizer defaults built into every program of a sanitizer build, so that tests, the game and
// the fuzzers all report alike without a word in their environment.
//
// The leaks listed are the platform libraries' own, made once per process by the window system's
// GL driver and Allegro, never ours. Stacks are unwound fully at each allocation: the drivers are
// built without frame pointers, and a short stack could not be matched here.

extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0:malloc_context_size=30";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:al_create_thread\n"
           "leak:_al_xglx_config_create_context\n"
           "leak:glXCreateWindow\n"
           "leak:libGLX_mesa.so\n"
           "leak:XShmCreateImage\n"
           "leak:__pthread_once_slow\n";
}
