// Installing Allegro's core system on demand, for objects that may be made before the window.
#pragma once

// True when the core system is up, installing it first (as game_window does) if needed.
bool ensure_platform_system();
