#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"

// The small rules of the dog care game that do not need a scene: how the
// bandage winds, when a tap catches an insect, when glue covers a side,
// which necklet the dog wears, where the insects hide.
namespace DogCareRules {

constexpr float kRollerReach = 50.0f;     // the roller keeps within this of the mark
constexpr float kRollerStep = 30.0f;      // past the mark by more than this winds one turn
constexpr int kLastBandageStage = 3;
constexpr int64_t kShortestTapMs = 50;
constexpr int64_t kLongestTapMs = 300;
constexpr float kGlueShare = 0.2f;
constexpr const char* kFirstNecklet = "game/p003/necklet/necklet01.png";

// The roller's place along its axis, held within reach of the mark.
float clampRoller(float along, float mark);

// The winding stage after one move of the roller: 0 -> 1 past the mark,
// 1 -> 2 back before it, 2 -> 3 past it again; at most one step a move.
int windBandage(int stage, float along, float mark);

// A tap catches an insect only when the finger stayed down 50 to 300 ms.
bool tapCatches(int64_t heldMs);

// True when at least a fifth of the pixels (RGBA, w x h) have red, green and
// blue all above zero: that side has enough glue.
bool glueCovers(const uint8_t* rgba, int width, int height);

// The necklet picture for the saved value: the value itself when it looks
// like a necklet picture ("....N.png" with a digit N), else the first one.
std::string neckletPicture(const std::string& saved);
// The digit that names the necklet's pieces (five places from the end).
char neckletDigit(const std::string& picture);
// "x.png" -> "x" + ending ("_bad.png", "_good.png").
std::string neckletVariant(const std::string& picture, const std::string& ending);

// Hiding places by index. Every place is free or held by exactly one insect,
// so an insect that jumps again before it lands never leaves a mid-air
// point behind.
class HidingPlaces {
public:
    void reset(const std::vector<eng::Vec2>& places);
    // Draws a free place (by `draw(n)` in 0..n-1) for `insect`, frees the one
    // it held. -1 when no place is free.
    int moveInsect(int insect, int (*draw)(int));
    int heldBy(int insect) const;
    eng::Vec2 place(int index) const { return places_[index]; }
    const std::vector<int>& freePlaces() const { return free_; }
    size_t placeCount() const { return places_.size(); }

private:
    std::vector<eng::Vec2> places_;
    std::vector<int> free_;
    std::vector<int> held_;  // by insect; -1 none
};

}  // namespace DogCareRules
