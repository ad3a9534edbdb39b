#pragma once
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/base/RefPtr.h"
#include "engine/render/GLProgram.h"

namespace eng {

// Linked programs by name, process-wide; the standard ones load on first use.
// Programs stay until destroyInstance() (which the GL context's end calls).
class ProgramCache {
public:
    static ProgramCache* getInstance();
    static void destroyInstance();

    // Null for an unknown name (a standard name is built on demand).
    GLProgram* getProgram(const std::string& name);
    // Stores under `name`, replacing an entry of that name; returns `program`.
    GLProgram* addProgram(GLProgram* program, const std::string& name);
    // A cached program of that name, or one built from our no-MVP vertex
    // source and `fragmentSource` (ignored for a standard name). A program that
    // fails to link is cached all the same.
    GLProgram* addFragmentProgram(const std::string& name, const std::string& fragmentSource);
    bool hasProgram(const std::string& name) const;
    void removeProgram(const std::string& name);

private:
    ProgramCache() = default;
    GLProgram* loadStandard(const std::string& name);

    mutable std::mutex mutex_;
    std::unordered_map<std::string, RefPtr<GLProgram>> programs_;
};

}  // namespace eng
