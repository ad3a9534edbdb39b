#pragma once
#include <functional>
#include <string>
#include <vector>

// A question a grown-up answers and a small child cannot: a small
// multiplication whose product is picked among a few near numbers (a child
// who cannot multiply gets no hint from their sizes).
class ParentsCheck {
public:
    // `randomBelow(n)` gives 0 .. n-1.
    static ParentsCheck make(const std::function<int(int n)>& randomBelow);

    std::string question() const;             // "For grown-ups: how much is 7 x 8?"
    const std::vector<int>& choices() const { return choices_; }
    bool passes(int chosenIndex) const;       // an index into choices(); anything else fails

private:
    ParentsCheck(int a, int b, std::vector<int> choices);
    int a_, b_;
    std::vector<int> choices_;
};
