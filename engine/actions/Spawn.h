#pragma once
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionMemory.h"
#include "engine/base/Create.h"
#include "engine/base/RefPtr.h"

namespace eng {

// Runs its actions together; it lasts as long as the longest. Shorter ones
// finish early and hold their end; instant ones fire once, at the start.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float progress) override;
    Spawn* clone() const override;
    Spawn* reverse() const override;  // each child reversed; null if one has none

protected:
    friend struct eng::Creator;
    Spawn() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

private:
    struct Child {
        RefPtr<FiniteTimeAction> action;
        bool running = false;  // started and not yet stopped
        bool fired = false;    // an instant child has acted
    };
    void refreshDuration();

    std::vector<Child, ActionMemory::Allocator<Child>> children_;
};

}  // namespace eng
