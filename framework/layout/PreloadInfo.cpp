/*
 * Records each image once, and only if its file exists.
 */
#include "framework/layout/PreloadInfo.h"

void PreloadJsonResourceInfo::addImage(const std::string& path) {
    if (path.empty() || !files || !files->fileExists(path)) return;
    images.insert(path);
}
