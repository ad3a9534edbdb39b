#pragma once
#include <memory>
#include <string>

#include "engine/skeleton/RigData.h"

namespace eng::skel {

// Reads skeleton JSON of the 2.x to 3.x exports. Positions, lengths and
// sizes are multiplied by `scale`. Attachments find their pictures in
// `atlas` (null: none are resolved, handy for tools that only need bones).
// On failure: null, one log line, and `error` says what and where;
// `name` (the file the text came from, if any) starts both.
std::unique_ptr<RigData> readRigJson(const std::string& json, const ImageAtlas* atlas, float scale,
                                     std::string* error, const std::string& name = "");
std::unique_ptr<RigData> readRigFile(const std::string& path, const ImageAtlas* atlas, float scale,
                                     std::string* error);

}  // namespace eng::skel
