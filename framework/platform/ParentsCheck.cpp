#include "framework/platform/ParentsCheck.h"

#include <algorithm>
#include <utility>

ParentsCheck::ParentsCheck(int a, int b, std::vector<int> choices) : a_(a), b_(b), choices_(std::move(choices)) {}

ParentsCheck ParentsCheck::make(const std::function<int(int n)>& randomBelow) {
    // Factors 3 to 9: no table a child learns first (1, 2, 10).
    const int a = 3 + randomBelow(7);
    const int b = 3 + randomBelow(7);
    // The neighbours in the same times tables: the same size as the answer.
    std::vector<int> choices = {a * b, (a + 1) * b, a * (b - 1)};
    const int place = randomBelow(int(choices.size()));
    std::swap(choices[0], choices[size_t(place)]);
    return ParentsCheck(a, b, std::move(choices));
}

std::string ParentsCheck::question() const {
    return "For grown-ups: how much is " + std::to_string(a_) + " x " + std::to_string(b_) + "?";
}

bool ParentsCheck::passes(int chosenIndex) const {
    return chosenIndex >= 0 && size_t(chosenIndex) < choices_.size() && choices_[size_t(chosenIndex)] == a_ * b_;
}
