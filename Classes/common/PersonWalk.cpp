#include "Classes/common/PersonWalk.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"

namespace PersonWalk {

void walk(eng::Node* person, eng::Vec2 by, float seconds, std::function<void()> arrived) {
    if (!person) return;
    eng::FiniteTimeAction* move = eng::MoveBy::create(seconds, by);
    if (arrived) move = eng::Sequence::create(move, eng::CallFunc::create(std::move(arrived)));
    person->runAction(move);
    // A second action, not a spawn: the bob is relative, so it stacks on the move.
    person->runAction(eng::Repeat::create(eng::Sequence::create(eng::MoveBy::create(kHalfStepSeconds, eng::Vec2(0, kStepHeight)),
                                                                eng::MoveBy::create(kHalfStepSeconds, eng::Vec2(0, -kStepHeight))),
                                          kSteps));
}

}  // namespace PersonWalk
