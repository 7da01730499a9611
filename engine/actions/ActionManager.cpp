#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace stage {

namespace {

struct ActionEntry {
    Action* action = nullptr;
    // The update pass during which the action was (re)started; it does not
    // step in that pass.
    uint64_t startPass = 0;
    bool removed = false;
};

struct TargetEntry {
    Node* target = nullptr;
    std::vector<ActionEntry> actions;
    bool paused = false;
};

} // namespace

struct ActionManager::Impl {
    // Targets in the order they got their first action, so every run steps
    // nodes in the same order.
    std::vector<TargetEntry*> targets;
    std::unordered_map<const Node*, TargetEntry*> byTarget;
    uint64_t pass = 0;
    bool updating = false;
    bool dirty = false;

    TargetEntry* find(const Node* target) const
    {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    static ActionEntry* findLive(TargetEntry* entry, const Action* action)
    {
        for (ActionEntry& a : entry->actions)
            if (!a.removed && a.action == action) return &a;
        return nullptr;
    }

    // Marks one entry removed and stops its action; the release happens in
    // compact() so nothing is freed under a running step.
    void removeEntry(ActionEntry& a)
    {
        if (a.removed) return;
        a.removed = true;
        dirty = true;
        a.action->stop();
    }

    // Drops removed entries and targets left without actions. Outside an
    // update pass this runs at once; during one it waits for the pass to end.
    void compact()
    {
        if (updating || !dirty) return;
        dirty = false;
        std::vector<Ref*> toRelease;
        for (auto it = targets.begin(); it != targets.end();) {
            TargetEntry* entry = *it;
            auto& list = entry->actions;
            for (ActionEntry& a : list)
                if (a.removed) toRelease.push_back(a.action);
            list.erase(std::remove_if(list.begin(), list.end(), [](const ActionEntry& a) { return a.removed; }),
                       list.end());
            if (list.empty()) {
                byTarget.erase(entry->target);
                toRelease.push_back(entry->target);
                delete entry;
                it = targets.erase(it);
            } else {
                ++it;
            }
        }
        for (Ref* object : toRelease) object->release();
    }
};

ActionManager::ActionManager() : _impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager()
{
    _impl->updating = false;
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        STAGE_LOG_WARN("ActionManager: addAction needs an action and a target (action %p, target %p)",
                       static_cast<void*>(action), static_cast<void*>(target));
        return;
    }
    // One action object keeps one run state, so it runs on one target at a time.
    Node* previous = action->getOriginalTarget();
    if (previous && previous != target) {
        if (TargetEntry* other = _impl->find(previous)) {
            if (ActionEntry* live = Impl::findLive(other, action)) {
                STAGE_LOG_WARN("ActionManager: action %p moves from node %p to node %p",
                               static_cast<void*>(action), static_cast<void*>(previous),
                               static_cast<void*>(target));
                _impl->removeEntry(*live);
            }
        }
    }

    TargetEntry* entry = _impl->find(target);
    if (!entry) {
        entry = new TargetEntry();
        entry->target = target;
        entry->paused = paused;
        target->retain();
        _impl->targets.push_back(entry);
        _impl->byTarget[target] = entry;
    }
    // Started during a pass or between passes (input, scheduled updates),
    // the action first steps in the next pass.
    const uint64_t startPass = _impl->pass;
    if (ActionEntry* live = Impl::findLive(entry, action)) {
        // A restart ends the current run first, so whatever the run promised
        // to put back (a sprite's frame) is back before it starts again.
        live->startPass = startPass;
        action->stop();
    } else {
        action->retain();
        ActionEntry a;
        a.action = action;
        a.startPass = startPass;
        entry->actions.push_back(a);
    }
    action->startWithTarget(target);
    _impl->compact();
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    TargetEntry* entry = _impl->find(action->getOriginalTarget());
    if (!entry) return;
    if (ActionEntry* live = Impl::findLive(entry, action)) _impl->removeEntry(*live);
    _impl->compact();
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (tag == Action::INVALID_TAG) {
        STAGE_LOG_WARN("ActionManager: removeActionByTag with the invalid tag");
        return;
    }
    TargetEntry* entry = _impl->find(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        ActionEntry& a = entry->actions[i];
        if (!a.removed && a.action->getTag() == tag) {
            _impl->removeEntry(a);
            break;
        }
    }
    _impl->compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    if (tag == Action::INVALID_TAG) {
        STAGE_LOG_WARN("ActionManager: removeAllActionsByTag with the invalid tag");
        return;
    }
    TargetEntry* entry = _impl->find(target);
    if (!entry) return;
    // Indexes, not iterators: a stopped action may start others on this target.
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        ActionEntry& a = entry->actions[i];
        if (!a.removed && a.action->getTag() == tag) _impl->removeEntry(a);
    }
    _impl->compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    TargetEntry* entry = _impl->find(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) _impl->removeEntry(entry->actions[i]);
    _impl->compact();
}

void ActionManager::removeAllActions()
{
    for (std::size_t t = 0; t < _impl->targets.size(); ++t) {
        TargetEntry* entry = _impl->targets[t];
        for (std::size_t i = 0; i < entry->actions.size(); ++i) _impl->removeEntry(entry->actions[i]);
    }
    _impl->compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    if (tag == Action::INVALID_TAG) return nullptr;
    TargetEntry* entry = _impl->find(target);
    if (!entry) return nullptr;
    for (const ActionEntry& a : entry->actions)
        if (!a.removed && a.action->getTag() == tag) return a.action;
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    TargetEntry* entry = _impl->find(target);
    if (!entry) return 0;
    return static_cast<std::size_t>(std::count_if(entry->actions.begin(), entry->actions.end(),
                                                  [](const ActionEntry& a) { return !a.removed; }));
}

void ActionManager::pauseTarget(Node* target)
{
    if (TargetEntry* entry = _impl->find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetEntry* entry = _impl->find(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    TargetEntry* entry = _impl->find(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt)
{
    if (_impl->updating) {
        STAGE_LOG_WARN("ActionManager: update called from inside an update, ignored");
        return;
    }
    _impl->updating = true;
    const uint64_t pass = ++_impl->pass;
    // Targets and actions added during the pass are appended and skipped;
    // removals only mark entries, so indexes stay valid throughout.
    for (std::size_t t = 0; t < _impl->targets.size(); ++t) {
        TargetEntry* entry = _impl->targets[t];
        for (std::size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->paused) break;
            ActionEntry* a = &entry->actions[i];
            if (a->removed || a->startPass >= pass) continue;
            Action* action = a->action;
            const uint32_t runId = action->getRunId();
            action->step(dt);
            // The step may have appended entries; take the slot again.
            a = &entry->actions[i];
            if (a->removed || action->getRunId() != runId) continue;
            if (action->isDone()) _impl->removeEntry(*a);
        }
    }
    _impl->updating = false;
    _impl->compact();
}

} // namespace stage
