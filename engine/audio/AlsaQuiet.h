#pragma once

namespace eng {

// While one lives, the ALSA library prints nothing of its own. Without a sound
// card it writes a screenful while SDL probes it; SDL's error already says why
// the device did not open, in one line.
class AlsaQuiet {
public:
    AlsaQuiet();
    ~AlsaQuiet();
    AlsaQuiet(const AlsaQuiet&) = delete;
    AlsaQuiet& operator=(const AlsaQuiet&) = delete;
};

}  // namespace eng
