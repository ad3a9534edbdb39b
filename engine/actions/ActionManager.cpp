#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/ActionMemory.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"

namespace eng {

// One entry per node with actions, kept side by side in a deque (stepping
// walks them in order; growing it keeps every entry where it is).
//
// Removed actions leave a null slot and removed targets are only marked, so
// the loops in update() never see anything move under them, and removing many
// nodes one by one (a scene's clean-up) costs no search. Entries with null
// slots are compacted once per frame, and only those; dead entries go once
// they are half of all.
namespace {
struct TargetActions {
    Node* target = nullptr;
    std::vector<RefPtr<Action>, ActionMemory::Allocator<RefPtr<Action>>> actions;
    bool paused = false;
    bool removed = false;
    bool dirty = false;  // listed for the next sweep
};
}  // namespace

struct ActionManager::Impl {
    std::deque<TargetActions> targets;  // in order of first action
    std::unordered_map<const Node*, TargetActions*> byTarget;
    std::vector<TargetActions*> dirty;
    size_t deadTargets = 0;
    bool updating = false;
    size_t stepped = 0;  // in the last outer update
    // Actions removed while stepping are kept alive here until the frame ends:
    // one of them may be the action whose step is still on the stack.
    std::vector<RefPtr<Action>> removedWhileUpdating;

    TargetActions* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    TargetActions* findOrAdd(Node* target, bool paused) {
        if (TargetActions* entry = find(target)) return entry;
        targets.emplace_back();
        TargetActions* entry = &targets.back();
        entry->target = target;
        entry->paused = paused;
        byTarget[target] = entry;
        return entry;
    }

    void markDirty(TargetActions* entry) {
        if (entry->dirty) return;
        entry->dirty = true;
        dirty.push_back(entry);
    }

    // Stops and drops the action in one slot; the entry stays.
    void clearSlot(TargetActions* entry, size_t index) {
        RefPtr<Action>& slot = entry->actions[index];
        if (!slot) return;
        RefPtr<Action> action = std::move(slot);  // keeps it alive through stop()
        markDirty(entry);
        action->stop();
        if (updating) removedWhileUpdating.push_back(std::move(action));
    }

    void markDead(TargetActions* entry) {
        byTarget.erase(entry->target);
        entry->removed = true;
        ++deadTargets;
    }

    void dropTarget(TargetActions* entry) {
        markDead(entry);
        for (size_t i = 0; i < entry->actions.size(); ++i) clearSlot(entry, i);
    }

    // Runs only outside stepping: nothing here calls out of the manager.
    void sweep() {
        for (TargetActions* entry : dirty) {
            entry->dirty = false;
            if (entry->removed) continue;
            auto& actions = entry->actions;
            actions.erase(std::remove(actions.begin(), actions.end(), RefPtr<Action>()), actions.end());
            if (actions.empty() && !entry->paused) markDead(entry);
        }
        dirty.clear();
        if (deadTargets == 0 || deadTargets * 2 < targets.size()) return;
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [](const TargetActions& e) { return e.removed; }),
                      targets.end());
        deadTargets = 0;
        byTarget.clear();
        for (TargetActions& entry : targets) byTarget[entry.target] = &entry;
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() { removeAllActions(); }

// `paused` applies to a node new to the manager; one already known keeps its state.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    TargetActions* entry = impl_->findOrAdd(target, paused);
    // Listed twice it would step twice a frame.
    if (std::find(entry->actions.begin(), entry->actions.end(), action) != entry->actions.end()) {
        logWarn("actions", "an action already running on this node was run again; ignored");
        return;
    }
    entry->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    TargetActions* entry = impl_->find(action->getOriginalTarget());
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] == action) {
            impl_->clearSlot(entry, i);
            break;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) return;
    TargetActions* entry = impl_->find(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            impl_->clearSlot(entry, i);
            break;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    if (tag == Action::kInvalidTag) return;
    TargetActions* entry = impl_->find(target);
    if (!entry) return;
    // Indices: a stopping action may start others on this node.
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) impl_->clearSlot(entry, i);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (TargetActions* entry = impl_->find(target)) impl_->dropTarget(entry);
}

void ActionManager::removeAllActions() {
    // Copy first: stopping an action may drop other targets.
    std::vector<TargetActions*> entries;
    for (TargetActions& entry : impl_->targets) {
        if (!entry.removed) entries.push_back(&entry);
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

// A paused node is remembered even while it runs nothing, so actions it is
// given before it resumes wait too.
void ActionManager::pauseTarget(Node* target) {
    if (target) impl_->findOrAdd(target, true)->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetActions* entry = impl_->find(target)) {
        entry->paused = false;
        impl_->markDirty(entry);  // it may hold nothing now
    }
}

size_t ActionManager::getActionsSteppedLastUpdate() const { return impl_->stepped; }

void ActionManager::update(float dt) {
    const bool outer = !impl_->updating;  // an action may drive a nested manager update
    if (outer) {
        impl_->sweep();
        impl_->stepped = 0;
    }
    impl_->updating = true;
    // Indices, not iterators: actions may add targets and actions while we step.
    // Only what was there when the frame began is stepped this frame.
    const size_t targetCount = impl_->targets.size();
    for (size_t t = 0; t < targetCount; ++t) {
        TargetActions* entry = &impl_->targets[t];
        if (entry->removed || entry->paused) continue;
        const size_t actionCount = entry->actions.size();
        for (size_t i = 0; i < actionCount && !entry->removed; ++i) {
            // No reference taken: a removed action lives on in removedWhileUpdating.
            Action* action = entry->actions[i].get();
            if (!action) continue;
            ++impl_->stepped;
            action->step(dt);
            // The step may have removed the action, or the node and all it ran.
            if (entry->removed || entry->actions[i].get() != action) continue;
            if (action->isDone()) impl_->clearSlot(entry, i);
        }
    }
    if (outer) {
        impl_->updating = false;
        impl_->sweep();
        // Released last: a dying action may release nodes that remove actions.
        std::vector<RefPtr<Action>> removed;
        removed.swap(impl_->removedWhileUpdating);
    }
}

}  // namespace eng
