#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {

const char* const kTag = "events";

// One registration as a list holds it. The entry is live while the listener is
// registered under the same registration number; anything else is a leftover
// of a removal during a dispatch, swept when the dispatch ends.
struct Entry {
    RefPtr<EventListener> listener;
    uint64_t registration = 0;
};

// A scene-graph listener's place in the tree when the order was last built:
// the chain of (node, local z, arrival) from its node up to the root. The
// front-to-back order of listener nodes depends only on these chains, so while
// they are unchanged the cached order stands.
struct ChainLink {
    const Node* node;
    int localZ;
    uint32_t arrival;
};

struct Watched {
    const Node* node;
    float globalZ;
    size_t firstLink;
    size_t linkCount;
};

// A place in a delivery order. A listener removed and added again during a
// dispatch has a new registration, so its old place delivers nothing.
struct Slot {
    EventListener* listener;
    uint64_t registration;
};

// The listeners of one kind (or one custom event name) and their delivery order.
struct ListenerList {
    std::vector<Entry> entries;           // registration order
    std::vector<Slot> order;              // fixed < 0, scene graph front-most first, fixed > 0
    bool orderDirty = true;
    bool hasStaleEntries = false;
    int inUse = 0;                        // dispatches iterating `order` right now
    const Node* orderRoot = nullptr;
    uint64_t treeGeneration = 0;          // Node::getTreeGeneration() when the order was last known good
    std::vector<Watched> watched;
    std::vector<ChainLink> links;
};

// Who claimed one finger at its began, in claim order.
struct TouchClaim {
    int touchId = -1;
    bool swallowed = false;
    std::vector<TouchListenerOneByOne*> claimers;
};

struct NodeRecord {
    std::vector<EventListener*> listeners;
    bool paused = false;
};

// Visit order key of a node: (local z, arrival) of every node from below the
// root down to it, then a terminator that sorts after negative-z children and
// before the rest, which is where the node itself is drawn.
using VisitKey = std::vector<std::pair<int, int64_t>>;

Node* sceneRoot() {
    return Director::getInstance()->getRunningScene();
}

}  // namespace

struct EventDispatcher::Impl {
    ListenerList oneByOne;
    ListenerList allAtOnce;
    ListenerList keyboard;
    std::map<std::string, ListenerList> custom;
    std::unordered_map<const Node*, NodeRecord> nodes;
    std::vector<TouchClaim> claims;
    std::vector<Entry> pendingAdds;
    int depth = 0;
    uint64_t nextRegistration = 1;

    ListenerList* listFor(EventListener* listener, bool create);
    void insert(EventListener* listener);
    void unregister(EventListener* listener);
    void dropClaims(TouchListenerOneByOne* listener);
    void finishDispatch();
    void sweep(ListenerList& list, std::vector<Entry>* released);
    const std::vector<Slot>& orderOf(ListenerList& list);
    bool sceneOrderStillHolds(const ListenerList& list, const Node* root) const;
    void rebuildOrder(ListenerList& list, const Node* root);
    static bool canReceive(const EventListener* listener);
    static void setTarget(Event* event, const EventListener* listener) {
        event->setCurrentTarget(const_cast<Node*>(listener->nodeKey_));
    }
    static bool canReceive(const Slot& slot) {
        return slot.listener->registration_ == slot.registration && canReceive(slot.listener);
    }

    // Counts a dispatch in and out, on every way out; the outermost one ends
    // with the deferred adds and removals.
    class Scope {
    public:
        Scope(Impl& impl, ListenerList& list) : impl_(impl), list_(list) {
            ++impl_.depth;
            ++list_.inUse;
        }
        ~Scope() {
            --list_.inUse;
            if (--impl_.depth == 0) impl_.finishDispatch();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Impl& impl_;
        ListenerList& list_;
    };
    TouchClaim* claimFor(int touchId);
};

// ---- bookkeeping ----

ListenerList* EventDispatcher::Impl::listFor(EventListener* listener, bool create) {
    switch (listener->getKind()) {
        case EventListener::Kind::TouchOneByOne: return &oneByOne;
        case EventListener::Kind::TouchAllAtOnce: return &allAtOnce;
        case EventListener::Kind::Keyboard: return &keyboard;
        case EventListener::Kind::Custom: {
            const std::string& name = static_cast<CustomEventListener*>(listener)->getEventName();
            if (create) return &custom[name];
            auto it = custom.find(name);
            return it == custom.end() ? nullptr : &it->second;
        }
    }
    return nullptr;
}

void EventDispatcher::Impl::insert(EventListener* listener) {
    ListenerList* list = listFor(listener, true);
    list->entries.push_back({RefPtr<EventListener>(listener), listener->registration_});
    list->orderDirty = true;
}

void EventDispatcher::Impl::unregister(EventListener* listener) {
    listener->registered_ = false;
    if (listener->nodeKey_) {
        // By address: the node may be inside its destructor already.
        auto it = nodes.find(listener->nodeKey_);
        if (it != nodes.end()) {
            auto& owned = it->second.listeners;
            owned.erase(std::remove(owned.begin(), owned.end(), listener), owned.end());
            if (owned.empty() && !it->second.paused) nodes.erase(it);
        }
        listener->nodeKey_ = nullptr;
    }
    if (listener->getKind() == EventListener::Kind::TouchOneByOne) {
        dropClaims(static_cast<TouchListenerOneByOne*>(listener));
    }
    ListenerList* list = listFor(listener, false);
    if (!list) return;
    list->orderDirty = true;
    if (depth > 0) {
        // Entries (and the reference they hold) stay until the dispatch ends:
        // the listener may be running its own callback right now.
        list->hasStaleEntries = true;
        return;
    }
    auto& entries = list->entries;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->listener.get() == listener) {
            entries.erase(it);
            break;
        }
    }
}

void EventDispatcher::Impl::dropClaims(TouchListenerOneByOne* listener) {
    listener->claimed_.clear();
    for (TouchClaim& claim : claims) {
        auto& c = claim.claimers;
        c.erase(std::remove(c.begin(), c.end(), listener), c.end());
    }
}

void EventDispatcher::Impl::sweep(ListenerList& list, std::vector<Entry>* released) {
    if (!list.hasStaleEntries) return;
    auto live = [](const Entry& e) {
        return e.listener->registered_ && e.listener->registration_ == e.registration;
    };
    auto firstStale = std::stable_partition(list.entries.begin(), list.entries.end(), live);
    std::move(firstStale, list.entries.end(), std::back_inserter(*released));
    list.entries.erase(firstStale, list.entries.end());
    list.hasStaleEntries = false;
    list.orderDirty = true;
}

void EventDispatcher::Impl::finishDispatch() {
    // Released listeners go last, once the lists are consistent: their
    // callbacks may hold the last reference to a node whose destructor
    // removes listeners again.
    std::vector<Entry> released;
    std::vector<Entry> adds;
    adds.swap(pendingAdds);
    sweep(oneByOne, &released);
    sweep(allAtOnce, &released);
    sweep(keyboard, &released);
    for (auto it = custom.begin(); it != custom.end();) {
        sweep(it->second, &released);
        if (it->second.entries.empty() && it->second.inUse == 0) {
            it = custom.erase(it);
        } else {
            ++it;
        }
    }
    for (Entry& add : adds) {
        if (add.listener->registered_ && add.listener->registration_ == add.registration) {
            insert(add.listener.get());
        }
    }
}

// ---- order ----

bool EventDispatcher::Impl::canReceive(const EventListener* listener) {
    if (!listener->registered_ || !listener->enabled_ || listener->paused_) return false;
    if (!listener->hasNode_) return true;
    // While registered the node is alive: its destructor unregisters it first
    // (before a weak handle would even read null), so the raw address is safe.
    const Node* node = listener->nodeKey_;
    return node && (listener->fixedPriority_ != 0 || node->isRunning());
}

bool EventDispatcher::Impl::sceneOrderStillHolds(const ListenerList& list, const Node* root) const {
    // Removals and re-registrations mark the list dirty, so every watched
    // listener is still registered here and its node alive.
    if (list.orderRoot != root) return false;
    const size_t count = list.watched.size();
    for (size_t index = 0; index < count; ++index) {
        const Watched& w = list.watched[index];
        const Node* node = w.node;
        if (node->getGlobalZOrder() != w.globalZ) return false;
        const ChainLink* link = &list.links[w.firstLink];
        for (size_t i = 0; i < w.linkCount; ++i, ++link) {
            if (node != link->node || node->getLocalZOrder() != link->localZ ||
                node->getOrderOfArrival() != link->arrival) {
                return false;
            }
            node = node->getParent();
        }
        if (node) return false;  // the chain grew at the top: re-parented
    }
    return true;
}

void EventDispatcher::Impl::rebuildOrder(ListenerList& list, const Node* root) {
    struct Placed {
        EventListener* listener;
        float globalZ;
        VisitKey key;
    };
    std::vector<EventListener*> before;  // fixed priority < 0
    std::vector<EventListener*> after;   // fixed priority > 0
    std::vector<Placed> placed;
    list.watched.clear();
    list.links.clear();
    list.orderRoot = root;

    for (const Entry& e : list.entries) {
        EventListener* listener = e.listener.get();
        if (!listener->registered_ || listener->registration_ != e.registration) continue;
        if (listener->fixedPriority_ < 0) {
            before.push_back(listener);
            continue;
        }
        if (listener->fixedPriority_ > 0) {
            after.push_back(listener);
            continue;
        }
        const Node* node = listener->nodeKey_;
        if (!node) continue;
        Watched w{node, node->getGlobalZOrder(), list.links.size(), 0};
        const Node* top = nullptr;
        for (const Node* n = node; n; n = n->getParent()) {
            list.links.push_back({n, n->getLocalZOrder(), n->getOrderOfArrival()});
            top = n;
        }
        w.linkCount = list.links.size() - w.firstLink;
        list.watched.push_back(w);
        if (!root || top != root) continue;  // not in the running scene

        Placed p{listener, w.globalZ, {}};
        // Links run leaf to root; the key runs from below the root down to the node.
        for (size_t i = w.firstLink + w.linkCount - 1; i-- > w.firstLink;) {
            p.key.emplace_back(list.links[i].localZ, static_cast<int64_t>(list.links[i].arrival));
        }
        p.key.emplace_back(0, -1);  // where the node itself draws among its children
        placed.push_back(std::move(p));
    }

    auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    std::stable_sort(before.begin(), before.end(), byPriority);
    std::stable_sort(after.begin(), after.end(), byPriority);
    // Front-most first: higher global z first, then later in drawing order
    // first; listeners of one node keep their registration order.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
        return a.key > b.key;
    });

    list.order.clear();
    list.order.reserve(before.size() + placed.size() + after.size());
    auto place = [&list](EventListener* listener) { list.order.push_back({listener, listener->registration_}); };
    for (EventListener* listener : before) place(listener);
    for (const Placed& p : placed) place(p.listener);
    for (EventListener* listener : after) place(listener);
    list.orderDirty = false;
}

const std::vector<Slot>& EventDispatcher::Impl::orderOf(ListenerList& list) {
    // A list being iterated keeps its order until that dispatch ends; the
    // per-call checks skip whatever was removed or left the scene meanwhile.
    if (list.inUse > 0) return list.order;
    const Node* root = list.watched.empty() && !list.orderDirty ? list.orderRoot : sceneRoot();
    // Nothing in the tree moved since the order was checked: no chain to walk.
    const uint64_t generation = Node::getTreeGeneration();
    if (!list.orderDirty && list.orderRoot == root && list.treeGeneration == generation) return list.order;
    if (list.orderDirty || !sceneOrderStillHolds(list, root)) rebuildOrder(list, root);
    list.treeGeneration = generation;
    return list.order;
}

TouchClaim* EventDispatcher::Impl::claimFor(int touchId) {
    for (TouchClaim& claim : claims) {
        if (claim.touchId == touchId) return &claim;
    }
    return nullptr;
}

// ---- public interface ----

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    impl_->depth = 0;
    removeAllEventListeners();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!node) {
        logError(kTag, "scene-graph listener needs a node; use a fixed priority otherwise");
        return;
    }
    addEventListenerWithFixedPriority(listener, 0, node);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    addEventListenerWithFixedPriority(listener, priority, nullptr);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority, Node* owner) {
    if (!listener) return;
    if (listener->registered_) {
        logWarn(kTag, "listener is registered already; remove it before adding it again");
        return;
    }
    if (priority == 0 && !owner) {
        logError(kTag, "fixed priority 0 is reserved for scene-graph listeners; use a non-zero priority");
        return;
    }
    listener->fixedPriority_ = priority;
    listener->hasNode_ = owner != nullptr;
    listener->node_ = owner;
    listener->nodeKey_ = owner;
    listener->registered_ = true;
    listener->paused_ = false;
    listener->registration_ = impl_->nextRegistration++;
    if (listener->getKind() == EventListener::Kind::TouchOneByOne) {
        static_cast<TouchListenerOneByOne*>(listener)->claimed_.clear();
    }
    if (owner) {
        NodeRecord& record = impl_->nodes[owner];
        record.listeners.push_back(listener);
        listener->paused_ = record.paused;
    }
    if (impl_->depth > 0) {
        impl_->pendingAdds.push_back({RefPtr<EventListener>(listener), listener->registration_});
    } else {
        impl_->insert(listener);
    }
}

CustomEventListener* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> callback) {
    CustomEventListener* listener = CustomEventListener::create(name, std::move(callback));
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    RefPtr<EventListener> keep(listener);  // the list may hold the last reference
    impl_->unregister(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = impl_->nodes.find(node);
    if (it != impl_->nodes.end()) {
        std::vector<RefPtr<EventListener>> owned(it->second.listeners.begin(), it->second.listeners.end());
        impl_->nodes.erase(it);
        for (auto& listener : owned) {
            listener->nodeKey_ = nullptr;  // already out of the node table
            impl_->unregister(listener.get());
        }
    }
    if (!recursive) return;
    for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    auto it = impl_->custom.find(name);
    std::vector<RefPtr<EventListener>> doomed;
    if (it != impl_->custom.end()) {
        for (const Entry& e : it->second.entries) doomed.push_back(e.listener);
    }
    for (const Entry& e : impl_->pendingAdds) {
        if (e.listener->getKind() == EventListener::Kind::Custom &&
            static_cast<CustomEventListener*>(e.listener.get())->getEventName() == name) {
            doomed.push_back(e.listener);
        }
    }
    for (auto& listener : doomed) removeEventListener(listener.get());
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> doomed;
    auto collect = [&doomed](const ListenerList& list) {
        for (const Entry& e : list.entries) doomed.push_back(e.listener);
    };
    collect(impl_->oneByOne);
    collect(impl_->allAtOnce);
    collect(impl_->keyboard);
    for (auto& named : impl_->custom) collect(named.second);
    for (const Entry& e : impl_->pendingAdds) doomed.push_back(e.listener);
    for (auto& listener : doomed) removeEventListener(listener.get());
    if (impl_->depth == 0) {
        impl_->pendingAdds.clear();
        impl_->custom.clear();
    }
    // Paused marks of nodes without listeners go too: a clean slate.
    for (auto it = impl_->nodes.begin(); it != impl_->nodes.end();) {
        it = it->second.listeners.empty() ? impl_->nodes.erase(it) : std::next(it);
    }
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    if (!listener || !listener->registered_) return;
    if (fixedPriority == 0 && !listener->hasNode_) {
        logError(kTag, "listener has no node, so it cannot take scene-graph priority; keeping %d",
                 listener->fixedPriority_);
        return;
    }
    if (listener->fixedPriority_ == fixedPriority) return;
    listener->fixedPriority_ = fixedPriority;
    if (ListenerList* list = impl_->listFor(listener, false)) list->orderDirty = true;
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    NodeRecord& record = impl_->nodes[node];
    record.paused = true;
    for (EventListener* listener : record.listeners) listener->paused_ = true;
    if (!recursive) return;
    for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    auto it = impl_->nodes.find(node);
    if (it != impl_->nodes.end()) {
        for (EventListener* listener : it->second.listeners) listener->paused_ = false;
        if (it->second.listeners.empty()) {
            impl_->nodes.erase(it);
        } else {
            it->second.paused = false;
        }
    }
    if (!recursive) return;
    for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

// ---- dispatch ----

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    ++dispatchCount_;
    switch (event->getType()) {
        case Event::Type::Touch:
            dispatchTouchEvent(static_cast<EventTouch*>(event));
            return;
        case Event::Type::Keyboard: {
            if (!enabled_) return;
            auto* key = static_cast<EventKeyboard*>(event);
            ListenerList& list = impl_->keyboard;
            const std::vector<Slot>& order = impl_->orderOf(list);
            Impl::Scope scope(*impl_, list);
            for (const Slot& slot : order) {
                if (!Impl::canReceive(slot)) continue;
                EventListener* listener = slot.listener;
                auto* keys = static_cast<KeyboardListener*>(listener);
                auto& callback = key->isPressed() ? keys->onKeyPressed : keys->onKeyReleased;
                if (!callback) continue;
                Impl::setTarget(event, listener);
                callback(key->getKeyCode(), event);
                if (event->isStopped()) break;
            }
            event->setCurrentTarget(nullptr);
            return;
        }
        case Event::Type::Custom: {
            if (!enabled_) return;
            auto* custom = static_cast<EventCustom*>(event);
            auto it = impl_->custom.find(custom->getEventName());
            if (it == impl_->custom.end()) return;
            ListenerList& list = it->second;  // map nodes stay put while in use
            const std::vector<Slot>& order = impl_->orderOf(list);
            Impl::Scope scope(*impl_, list);
            for (const Slot& slot : order) {
                if (!Impl::canReceive(slot)) continue;
                EventListener* listener = slot.listener;
                auto* named = static_cast<CustomEventListener*>(listener);
                if (!named->callback_) continue;
                Impl::setTarget(event, listener);
                named->callback_(custom);
                if (event->isStopped()) break;
            }
            event->setCurrentTarget(nullptr);
            return;
        }
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    EventCustom event(name, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    if (!event || event->getTouches().empty()) return;
    ++dispatchCount_;
    const EventTouch::Phase phase = event->getPhase();
    const bool began = phase == EventTouch::Phase::Began;
    const bool finishing = phase == EventTouch::Phase::Ended || phase == EventTouch::Phase::Cancelled;
    // Disabled: no new touches, but fingers already claimed still finish, so
    // no listener is left holding a finger that lifted.
    if (!enabled_ && began) return;

    Impl& impl = *impl_;
    ListenerList& list = impl.oneByOne;
    const std::vector<Slot>* order = began ? &impl.orderOf(list) : nullptr;
    Impl::Scope scope(impl, list);

    std::vector<Touch*> unswallowed;
    unswallowed.reserve(event->getTouches().size());

    for (Touch* touch : event->getTouches()) {
        if (!touch) continue;
        const int id = touch->getId();
        if (began) {
            if (TouchClaim* old = impl.claimFor(id)) {
                // A began for a finger we think is down: forget the old claims.
                for (TouchListenerOneByOne* l : old->claimers) {
                    l->claimed_.erase(std::remove(l->claimed_.begin(), l->claimed_.end(), id), l->claimed_.end());
                }
                old->claimers.clear();
                old->swallowed = false;
            } else {
                impl.claims.push_back({id, false, {}});
            }
            bool swallowed = false;
            for (const Slot& slot : *order) {
                if (!Impl::canReceive(slot)) continue;
                EventListener* listener = slot.listener;
                auto* one = static_cast<TouchListenerOneByOne*>(listener);
                if (!one->onTouchBegan) continue;
                Impl::setTarget(event, listener);
                const bool claimed = one->onTouchBegan(touch, event);
                // Removed inside its own callback: the claim does not count.
                if (claimed && one->registered_) {
                    TouchClaim* claim = impl.claimFor(id);  // the callback may have grown `claims`
                    if (claim) claim->claimers.push_back(one);
                    one->claimed_.push_back(id);
                    if (touchClaimObserver_) touchClaimObserver_(*touch, *one);
                    if (one->swallow_) {
                        swallowed = true;
                        break;
                    }
                }
                if (event->isStopped()) break;
            }
            if (TouchClaim* claim = impl.claimFor(id)) {
                claim->swallowed = swallowed;
                if (claim->claimers.empty() && !swallowed) {
                    impl.claims.erase(impl.claims.begin() + (claim - impl.claims.data()));
                }
            }
            if (!swallowed) unswallowed.push_back(touch);
        } else {
            TouchClaim* claim = impl.claimFor(id);
            if (!claim) {
                unswallowed.push_back(touch);
                continue;
            }
            if (!claim->swallowed) unswallowed.push_back(touch);
            // Copy: callbacks may remove listeners, which edits the claim.
            std::vector<TouchListenerOneByOne*> claimers = claim->claimers;
            for (TouchListenerOneByOne* one : claimers) {
                if (!one->registered_) continue;
                if (finishing) {
                    one->claimed_.erase(std::remove(one->claimed_.begin(), one->claimed_.end(), id),
                                        one->claimed_.end());
                }
                if (!Impl::canReceive(one)) continue;
                auto& callback = phase == EventTouch::Phase::Moved   ? one->onTouchMoved
                                 : phase == EventTouch::Phase::Ended ? one->onTouchEnded
                                                                     : one->onTouchCancelled;
                if (!callback) continue;
                Impl::setTarget(event, one);
                callback(touch, event);
                if (event->isStopped()) break;
            }
            if (finishing) {
                if (TouchClaim* done = impl.claimFor(id)) {
                    impl.claims.erase(impl.claims.begin() + (done - impl.claims.data()));
                }
            }
        }
        if (event->isStopped()) break;
    }

    event->setCurrentTarget(nullptr);
    if (!enabled_ || unswallowed.empty() || event->isStopped() || impl.allAtOnce.entries.empty()) return;
    ListenerList& many = impl.allAtOnce;
    const std::vector<Slot>& manyOrder = impl.orderOf(many);
    Impl::Scope manyScope(impl, many);
    for (const Slot& slot : manyOrder) {
        if (!Impl::canReceive(slot)) continue;
        EventListener* listener = slot.listener;
        auto* all = static_cast<TouchListenerAllAtOnce*>(listener);
        auto& callback = phase == EventTouch::Phase::Began   ? all->onTouchesBegan
                         : phase == EventTouch::Phase::Moved ? all->onTouchesMoved
                         : phase == EventTouch::Phase::Ended ? all->onTouchesEnded
                                                             : all->onTouchesCancelled;
        if (!callback) continue;
        Impl::setTarget(event, listener);
        callback(unswallowed, event);
        if (event->isStopped()) break;
    }
    event->setCurrentTarget(nullptr);
}

bool EventDispatcher::isDispatching() const { return impl_->depth > 0; }

size_t EventDispatcher::listenerCount() const {
    size_t count = 0;
    auto countList = [&count](const ListenerList& list) {
        for (const Entry& e : list.entries) {
            if (e.listener->registered_ && e.listener->registration_ == e.registration) ++count;
        }
    };
    countList(impl_->oneByOne);
    countList(impl_->allAtOnce);
    countList(impl_->keyboard);
    for (const auto& named : impl_->custom) countList(named.second);
    for (const Entry& e : impl_->pendingAdds) {
        if (e.listener->registered_ && e.listener->registration_ == e.registration) ++count;
    }
    return count;
}

}  // namespace eng
