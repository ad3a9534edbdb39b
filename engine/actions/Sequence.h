#pragma once
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionMemory.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Runs its actions one after the other. Each child starts when it is reached
// (so a MoveBy moves from where the node is by then), and every child reached
// is finished, even when one big step jumps over several: instant actions fire
// exactly once. A child that picks its duration when it starts (a random
// delay) is timed with the duration it picked. An empty sequence finishes on
// its first step; null entries are skipped with a log line.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float progress) override;
    Sequence* clone() const override;
    Sequence* reverse() const override;  // children reversed, in reverse order; null if one has none

    size_t getActionCount() const { return children_.size(); }

protected:
    friend struct eng::Creator;
    Sequence() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

private:
    // Moves to `seconds` into the sequence. With `clampLast` the last child
    // ends at 1; without, an overshooting easing outside may push it past 1.
    void advanceTo(float seconds, bool clampLast);
    void startCurrent();
    void refreshDuration();

    std::vector<RefPtr<FiniteTimeAction>, ActionMemory::Allocator<RefPtr<FiniteTimeAction>>> children_;
    size_t current_ = 0;          // the child in progress; children_.size() when all are done
    bool currentStarted_ = false;
    float currentStart_ = 0.0f;   // seconds into the sequence where the current child began
};

}  // namespace eng
