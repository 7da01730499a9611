#pragma once
// Keeps the pairs of sensor fixtures that touch, in the order they began
// touching. The level map reads the list after each physics step and decides
// what each pair means; the listener itself changes nothing.
#include <box2d/box2d.h>

#include <utility>
#include <vector>

class SimpleContactListener : public b2ContactListener {
public:
    using Pair = std::pair<b2Fixture*, b2Fixture*>;

    void BeginContact(b2Contact* contact) override;
    // Forgets the first pair equal to the contact's.
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact*, const b2Manifold*) override {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override {}

    const std::vector<Pair>& getContacts() const { return _contacts; }

private:
    std::vector<Pair> _contacts;
};
