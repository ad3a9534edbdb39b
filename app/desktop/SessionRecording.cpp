/*
 * Turns a recorded session into lines of text and back. toText merges the frame lengths with the
 * events in frame order; fromText reads the lines in one pass, checks them against what came
 * before and gives up at the first it cannot accept. save and load put files around these two and
 * add the path to the error. claimerName makes the node paths that stand in the claim lines.
 */
#include "SessionRecording.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/events/EventListener.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene/Node.h"

namespace app {
namespace {

constexpr const char* kMagic = "pelmora-recording";
constexpr int kVersion = 1;

struct KindName {
    eng::RawInput::Kind kind;
    const char* name;
};
const KindName kKindNames[] = {
    {eng::RawInput::Kind::TouchBegin, "begin"},   {eng::RawInput::Kind::TouchMove, "move"},
    {eng::RawInput::Kind::TouchEnd, "end"},       {eng::RawInput::Kind::TouchCancel, "cancel"},
    {eng::RawInput::Kind::CancelAll, "cancel-all"}, {eng::RawInput::Kind::Key, "key"},
};

// A kind without a row in the table is written as "?", which kindFromName does not know, so
// fromText would refuse the file: a new kind needs a row.
const char* kindName(eng::RawInput::Kind kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "?";
}

bool kindFromName(const std::string& name, eng::RawInput::Kind* kind) {
    for (const KindName& k : kKindNames) {
        if (name == k.name) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

const char* keyName(eng::KeyCode key) {
    switch (key) {
        case eng::KeyCode::Back: return "back";
        case eng::KeyCode::Menu: return "menu";
        case eng::KeyCode::Unknown: break;
    }
    return "unknown";
}

// Unlike an event kind, an unfamiliar key name is no error: it becomes Unknown.
eng::KeyCode keyFromName(const std::string& name) {
    if (name == "back") return eng::KeyCode::Back;
    if (name == "menu") return eng::KeyCode::Menu;
    return eng::KeyCode::Unknown;
}

// Pixels with one decimal: what a mouse or a finger gives, and it reads back exactly.
std::string pixels(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", double(value));
    return buffer;
}

bool fail(std::string* error, int line, const std::string& why) {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

std::string SessionRecording::toText() const {
    std::ostringstream out;
    out << kMagic << ' ' << kVersion << '\n';
    out << "seed " << seed << '\n';
    out << "window " << windowWidth << ' ' << windowHeight << '\n';
    auto step = frameSteps.begin();
    // The iterator is shared by the calls and moves only forward, so a length is written once,
    // ahead of the first event of its frame or a later one. With lengths for 17 and 19 and events
    // at 17 and 20, the order is step 17, event 17, step 19, event 20.
    auto writeStepsUpTo = [&](int frame) {
        for (; step != frameSteps.end() && step->first <= frame; ++step) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "step %d %.6f\n", step->first, step->second);
            out << buffer;
        }
    };
    for (const Entry& entry : entries) {
        writeStepsUpTo(entry.frame);
        out << entry.frame << ' ' << kindName(entry.input.kind);
        if (entry.input.kind == eng::RawInput::Kind::Key) {
            out << ' ' << keyName(entry.input.key) << (entry.input.pressed ? " down" : " up");
        }
        for (const eng::RawInput::Finger& finger : entry.input.fingers)
            out << ' ' << finger.id << ' ' << pixels(finger.x) << ' ' << pixels(finger.y);
        out << '\n';
        for (const std::string& claim : entry.claims) out << entry.frame << " claim " << claim << '\n';
    }
    // Lengths after the last event still have to go out; those beyond endFrame are left out.
    writeStepsUpTo(endFrame);
    out << "end " << endFrame << '\n';
    return out.str();
}

std::optional<SessionRecording> SessionRecording::fromText(const std::string& text, std::string* error) {
    SessionRecording recording;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool sawEnd = false;
    auto bad = [&](const std::string& why) -> std::optional<SessionRecording> {
        fail(error, number, why);
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (number == 1) {
            int version = 0;
            if (first != kMagic || !(words >> version)) return bad("not a session recording");
            if (version != kVersion) return bad("recording version " + std::to_string(version) + " is not 1");
            continue;
        }
        if (sawEnd) return bad("text after the end line");
        if (first == "seed") {
            if (!(words >> recording.seed)) return bad("seed needs a number");
        } else if (first == "window") {
            if (!(words >> recording.windowWidth >> recording.windowHeight) || recording.windowWidth <= 0 ||
                recording.windowHeight <= 0 || recording.windowWidth > 16384 || recording.windowHeight > 16384)
                return bad("window needs a width and a height in pixels");
        } else if (first == "step") {
            int frame = 0;
            double seconds = 0;
            // The range is tested in its negated form so that a NaN, which fails both comparisons,
            // would be refused too.
            if (!(words >> frame >> seconds) || frame < 0 || !(seconds > 0 && seconds <= 1.0))
                return bad("step needs a frame and seconds in (0, 1]");
            // A second step line for the same frame replaces the first.
            recording.frameSteps[frame] = seconds;
        } else if (first == "end") {
            if (!(words >> recording.endFrame) || recording.endFrame < 0) return bad("end needs a frame");
            sawEnd = true;
        } else {
            char* rest = nullptr;
            const long frame = std::strtol(first.c_str(), &rest, 10);
            // strtol stops at the first character that is no digit, so "17x" leaves a rest and is
            // refused. A line of blanks gives an empty word, which strtol would read as 0. The
            // limit of 2^30 keeps the later cast to int in range and also catches the value strtol
            // returns on overflow.
            if (first.empty() || *rest != '\0' || frame < 0 || frame > (1L << 30)) return bad("unknown line");
            // Several events may share a frame, but a replay walks the entries forward and would
            // skip one that steps back.
            if (!recording.entries.empty() && frame < recording.entries.back().frame)
                return bad("frames go backwards");
            std::string kindText;
            words >> kindText;
            if (kindText == "claim") {
                std::string name;
                words >> name;
                if (name.empty()) return bad("claim needs a node name");
                // Claims attach to the last entry, so that must be a touch begin of the same
                // frame; several claim lines may follow one begin.
                if (recording.entries.empty() || recording.entries.back().frame != frame ||
                    recording.entries.back().input.kind != eng::RawInput::Kind::TouchBegin)
                    return bad("a claim belongs after the begin of its frame");
                recording.entries.back().claims.push_back(name);
                continue;
            }
            Entry entry;
            entry.frame = int(frame);
            if (!kindFromName(kindText, &entry.input.kind)) return bad("unknown event '" + kindText + "'");
            if (entry.input.kind == eng::RawInput::Kind::Key) {
                std::string key, state;
                words >> key >> state;
                entry.input.key = keyFromName(key);
                if (state != "down" && state != "up") return bad("a key is down or up");
                entry.input.pressed = state == "down";
            } else if (entry.input.kind != eng::RawInput::Kind::CancelAll) {
                eng::RawInput::Finger finger;
                while (words >> finger.id >> finger.x >> finger.y) {
                    if (!std::isfinite(finger.x) || !std::isfinite(finger.y)) return bad("a finger off the screen");
                    entry.input.fingers.push_back(finger);
                }
                // Tells a line that ran out from one where reading stopped early, such as at the
                // word "up" in place of a finger id. At least one finger is needed.
                if (entry.input.fingers.empty() || !words.eof()) return bad("a touch needs id, x and y per finger");
            }
            recording.entries.push_back(std::move(entry));
        }
    }
    if (number == 0) return bad("empty file");
    if (!sawEnd) return bad("no end line (was the recording cut off?)");
    // Entries are in frame order, so looking at the last one is enough.
    if (!recording.entries.empty() && recording.entries.back().frame > recording.endFrame)
        return bad("events after the end frame");
    return recording;
}

bool SessionRecording::save(const std::string& path, std::string* error) const {
    const std::string text = toText();
    std::string why;
    if (!eng::writeFileAtomically(path, path + ".tmp", text.data(), text.size(), &why)) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

std::optional<SessionRecording> SessionRecording::load(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::string why;
    auto recording = fromText(text.str(), &why);
    if (!recording && error) *error = path + ": " + why;
    return recording;
}

std::string claimerName(eng::EventListener& listener) {
    std::string name;
    // Walks from the listener's node up to the root and puts each name in front. Names are used
    // because the result has to match between two runs, which pointers would not.
    for (eng::Node* node = listener.getNode(); node; node = node->getParent()) {
        if (node->getName().empty()) continue;
        name = name.empty() ? node->getName() : node->getName() + "/" + name;
    }
    return name.empty() ? "?" : name;
}

}  // namespace app
