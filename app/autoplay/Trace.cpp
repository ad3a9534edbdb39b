/*
 * Writes timed event lines to a file it owns; with no file open, write still notes the time of the
 * event.
 */
#include "Trace.h"

namespace bot {

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

bool Trace::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Trace::write(double seconds, const std::string& event) {
    lastLineSeconds_ = seconds;
    if (!file_) return;
    std::fprintf(file_, "%.3f %s\n", seconds, event.c_str());
    std::fflush(file_);
}

}  // namespace bot
