#pragma once
// What a listener is handed along with a touch or a key: the kind of event,
// the node whose listener is being called, and a way to stop the pass.
namespace stage {

class Node;

class Event {
public:
    enum class Type { TOUCH, KEYBOARD, MOUSE };

    explicit Event(Type type) : _type(type) {}

    Type getType() const { return _type; }
    // No later listener is asked about this event.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called (null for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

} // namespace stage
