/*
 * The signal handler does nothing but set a lock-free atomic flag, which catchQuitSignals clears
 * before installing it and quitSignalled reads later.
 */
#include "QuitSignals.h"

#include <atomic>
#include <csignal>

namespace app {
namespace {

std::atomic<bool> g_quit{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void onQuitSignal(int) { g_quit.store(true); }

}  // namespace

void catchQuitSignals() {
    g_quit.store(false);
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
}

bool quitSignalled() { return g_quit.load(); }

}  // namespace app
