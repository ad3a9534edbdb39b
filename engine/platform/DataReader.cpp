#include "engine/platform/DataReader.h"

#include <cstdio>

namespace eng {

bool PlainDataReader::readFile(const std::string& fullPath, std::vector<uint8_t>* out) {
    out->clear();
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return false;
    // Read in chunks rather than trusting a size taken before the read: the
    // file may be replaced (atomically) while we read.
    uint8_t chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        out->insert(out->end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    if (!ok) out->clear();
    return ok;
}

}  // namespace eng
