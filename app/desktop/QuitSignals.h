#pragma once

namespace app {

// A headless run has no window to close: Ctrl-C and SIGTERM (timeout, a
// test runner, the soak script) end it between two frames instead, so its
// progress is saved and the bot reports the run as cut short. Installed over
// SDL's own handlers, which only queue a quit event that nobody reads here.
void catchQuitSignals();
bool quitSignalled();

}  // namespace app
