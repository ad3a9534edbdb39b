/*
 * Installs an empty ALSA error handler on construction and puts the library's default back on
 * destruction; without PELMORA_HAVE_ALSA both do nothing.
 */
#include "engine/audio/AlsaQuiet.h"

#ifdef PELMORA_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace eng {

#ifdef PELMORA_HAVE_ALSA
namespace {
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

AlsaQuiet::AlsaQuiet() { snd_lib_error_set_handler(&dropAlsaMessage); }
AlsaQuiet::~AlsaQuiet() { snd_lib_error_set_handler(nullptr); }
#else
AlsaQuiet::AlsaQuiet() = default;
AlsaQuiet::~AlsaQuiet() = default;
#endif

}  // namespace eng
