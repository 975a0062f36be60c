// Sound player utilities: engine-owned one-shot sounds.
#pragma once

// Frees every engine-owned one-shot sound; called at teardown while audio is still installed.
void sound_cleanup();
