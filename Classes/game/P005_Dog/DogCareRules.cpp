/*
 * Stateless checks turn positions, hold times, pixels and saved names into game decisions, while
 * HidingPlaces is the one part that keeps state between calls. The winding stage belongs to the
 * caller, who passes it in and stores the result. Hiding places need reset before insects can
 * move, and a new reset forgets who held what.
 */
#include "Classes/game/P005_Dog/DogCareRules.h"

#include <algorithm>
#include <cctype>

namespace DogCareRules {

float clampRoller(float along, float mark) { return std::clamp(along, mark - kRollerReach, mark + kRollerReach); }

int windBandage(int stage, float along, float mark) {
    // With the mark at 100, moves to 131, 69 and 131 give stages 1, 2 and 3; exactly 130 or 70
    // changes nothing.
    const float past = along - mark;
    if (stage == 2 && past > kRollerStep) return 3;
    if (stage == 1 && past < -kRollerStep) return 2;
    if (stage == 0 && past > kRollerStep) return 1;
    return stage;
}

bool tapCatches(int64_t heldMs) { return heldMs >= kShortestTapMs && heldMs <= kLongestTapMs; }

bool glueCovers(const uint8_t* rgba, int width, int height) {
    if (!rgba || width <= 0 || height <= 0) return false;
    const int64_t total = static_cast<int64_t>(width) * height;
    // Rounds to the nearest pixel: 13 pixels give 2.6, so 3 are needed.
    const int64_t needed = static_cast<int64_t>(total * kGlueShare + 0.5);
    int64_t glued = 0;
    for (int64_t i = 0; i < total; ++i) {
        const uint8_t* p = rgba + i * 4;
        if (p[0] && p[1] && p[2] && ++glued >= needed) return true;
    }
    return needed == 0;
}

std::string neckletPicture(const std::string& saved) {
    const std::string ending = ".png";
    // The length test comes first because the later tests index from the end.
    const bool looksRight = saved.size() > ending.size() + 1 &&
                            saved.compare(saved.size() - ending.size(), ending.size(), ending) == 0 &&
                            std::isdigit(static_cast<unsigned char>(saved[saved.size() - 5])) &&
                            saved.find("..") == std::string::npos && saved[0] != '/';
    return looksRight ? saved : kFirstNecklet;
}

char neckletDigit(const std::string& picture) {
    // Validating first guarantees a character five from the end, even for an empty name, which
    // yields '1'.
    const std::string valid = neckletPicture(picture);
    return valid[valid.size() - 5];
}

std::string neckletVariant(const std::string& picture, const std::string& ending) {
    const std::string valid = neckletPicture(picture);
    return valid.substr(0, valid.size() - 4) + ending;
}

void HidingPlaces::reset(const std::vector<eng::Vec2>& places) {
    places_ = places;
    free_.clear();
    for (int i = 0; i < static_cast<int>(places.size()); ++i) free_.push_back(i);
    held_.clear();
}

int HidingPlaces::moveInsect(int insect, int (*draw)(int)) {
    if (insect < 0 || free_.empty()) return -1;
    if (insect >= static_cast<int>(held_.size())) held_.resize(insect + 1, -1);
    const int pick = draw(static_cast<int>(free_.size()));
    const int index = free_[std::clamp(pick, 0, static_cast<int>(free_.size()) - 1)];
    // The old place is freed only after the draw, so an insect cannot draw the place it already
    // holds. With 0 and 2 free and 1 held, drawing 2 leaves 0 and 1 free.
    free_.erase(std::find(free_.begin(), free_.end(), index));
    if (held_[insect] >= 0) free_.push_back(held_[insect]);
    held_[insect] = index;
    return index;
}

int HidingPlaces::heldBy(int insect) const {
    return insect >= 0 && insect < static_cast<int>(held_.size()) ? held_[insect] : -1;
}

}  // namespace DogCareRules
