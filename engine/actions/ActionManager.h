#pragma once
// Runs every node's actions once a frame, before the per-frame updates.
#include <cstddef>
#include <memory>

namespace stage {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and the target while the action runs, and starts the
    // action on the target; its first step comes with the next update. Adding
    // an action that already runs on the same target restarts it (it is not
    // run twice). `paused` applies when the target has no running actions yet.
    void addAction(Action* action, Node* target, bool paused);
    // Removing stops the action. Every removal is safe during update, also
    // of the action being stepped.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    // Actions added and not yet finished or removed, including those that
    // have not stepped yet.
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Steps every running action by dt, targets in the order they first got
    // an action; actions added during this pass first step in the next one.
    // Finished actions are stopped, removed and released.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace stage
