// Sound player utilities.
#include "corelib/soundplayer/soundplayer.h"

void sound_cleanup() {}
