#pragma once
#include <string>

#include "engine/data/JsonDocument.h"
#include "framework/layout/PreloadInfo.h"

// Finds what a layout file needs before it is built: images, skeleton pairs
// and nested layouts, for both export formats. Pure functions of the parsed
// file and the file access of `info`: safe on worker threads.
namespace layout_preload {

// Everything up to and including the last "/", or "".
std::string folderOf(const std::string& path);
// Adds the page images an atlas names. A page name is the first line of
// the file or a non-empty line right after an empty one.
bool parseAtlasFile(const std::string& atlasFile, PreloadJsonResourceInfo* info);
// Picks the collector by the file's format.
void collect(const eng::JsonValue& root, PreloadJsonResourceInfo* info);

}  // namespace layout_preload
