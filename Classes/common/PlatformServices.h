#pragma once

// Installs what the game talks to on a desktop: the SDL2_mixer audio engine
// (silent when no device opens), the desktop device layer, and the per-frame
// pump that delivers sound-finished callbacks. On Android the JNI layer
// installs its own device bridge before this runs, and it is kept.
void installDesktopServices(bool headless);

// Drops the audio engine and the device layer (before the process ends).
void removeDesktopServices();
