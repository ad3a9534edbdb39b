#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"

namespace eng {

// One entry per node with actions. While the manager is stepping, removed
// actions leave a null slot and removed targets are only marked, so the loops
// in update() never see a vector change under them; both are swept at the end.
namespace {
struct TargetActions {
    Node* target = nullptr;
    std::vector<RefPtr<Action>> actions;
    bool paused = false;
    bool removed = false;  // dropped while updating; erased after the frame
};
}  // namespace

struct ActionManager::Impl {
    std::vector<std::unique_ptr<TargetActions>> targets;  // in order of first action
    std::unordered_map<const Node*, TargetActions*> byTarget;
    bool updating = false;

    TargetActions* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Stops and drops the action in one slot; the caller keeps the entry.
    void clearSlot(RefPtr<Action>& slot) {
        if (!slot) return;
        RefPtr<Action> action = std::move(slot);  // keeps it alive through stop()
        slot = nullptr;
        action->stop();
    }

    void dropTarget(TargetActions* entry) {
        byTarget.erase(entry->target);
        entry->removed = true;
        for (RefPtr<Action>& slot : entry->actions) clearSlot(slot);
        if (!updating) sweep();
    }

    void sweep() {
        for (auto& entry : targets) {
            auto& actions = entry->actions;
            actions.erase(std::remove(actions.begin(), actions.end(), RefPtr<Action>()), actions.end());
            if (actions.empty() && !entry->removed) {
                byTarget.erase(entry->target);
                entry->removed = true;
            }
        }
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [](const std::unique_ptr<TargetActions>& e) { return e->removed; }),
                      targets.end());
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetActions* entry = impl_->find(target);
    if (!entry) {
        impl_->targets.push_back(std::make_unique<TargetActions>());
        entry = impl_->targets.back().get();
        entry->target = target;
        entry->paused = paused;
        impl_->byTarget[target] = entry;
    }
    RefPtr<Action> hold(action);
    entry->actions.push_back(hold);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetActions* entry = impl_->find(action->getOriginalTarget());
    if (!entry) return;
    for (RefPtr<Action>& slot : entry->actions) {
        if (slot == action) {
            impl_->clearSlot(slot);
            break;
        }
    }
    if (!impl_->updating) impl_->sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) return;
    TargetActions* entry = impl_->find(target);
    if (!entry) return;
    for (RefPtr<Action>& slot : entry->actions) {
        if (slot && slot->getTag() == tag) {
            impl_->clearSlot(slot);
            break;
        }
    }
    if (!impl_->updating) impl_->sweep();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) return;
    TargetActions* entry = impl_->find(target);
    if (!entry) return;
    for (RefPtr<Action>& slot : entry->actions) {
        if (slot && slot->getTag() == tag) impl_->clearSlot(slot);
    }
    if (!impl_->updating) impl_->sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* entry = impl_->find(target)) impl_->dropTarget(entry);
}

void ActionManager::removeAllActions() {
    // Copy first: stopping an action may drop other targets.
    std::vector<TargetActions*> entries;
    for (auto& entry : impl_->targets) {
        if (!entry->removed) entries.push_back(entry.get());
    }
    for (TargetActions* entry : entries) {
        if (!entry->removed) impl_->dropTarget(entry);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::kInvalidTag) return nullptr;
    TargetActions* entry = impl_->find(target);
    if (!entry) return nullptr;
    for (const RefPtr<Action>& slot : entry->actions) {
        if (slot && slot->getTag() == tag) return slot.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    TargetActions* entry = impl_->find(target);
    if (!entry) return 0;
    return static_cast<size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                             [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetActions* entry = impl_->find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* entry = impl_->find(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    const bool outer = !impl_->updating;  // an action may drive a nested manager update
    impl_->updating = true;
    // Indices, not iterators: actions may add targets and actions while we step.
    // Only what was there when the frame began is stepped this frame.
    const size_t targetCount = impl_->targets.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TargetActions* entry = impl_->targets[t].get();
        if (entry->removed || entry->paused) continue;
        const size_t actionCount = entry->actions.size();
        for (size_t i = 0; i < actionCount && !entry->removed; ++i) {
            RefPtr<Action> action = entry->actions[i];  // survives its own removal
            if (!action) continue;
            action->step(dt);
            // The step may have removed the action, or the node and all it ran.
            if (entry->removed || entry->actions[i] != action) continue;
            if (action->isDone()) impl_->clearSlot(entry->actions[i]);
        }
    }
    if (outer) {
        impl_->updating = false;
        impl_->sweep();
    }
}

}  // namespace eng
