/*
 * Keeps the list of fixture pairs in contact: Box2D's begin call appends a pair, and its end call
 * removes one match.
 */
#include "game/SimpleContactListener.h"

#include <algorithm>

void SimpleContactListener::BeginContact(b2Contact* contact)
{
    _contacts.emplace_back(contact->GetFixtureA(), contact->GetFixtureB());
}

void SimpleContactListener::EndContact(b2Contact* contact)
{
    const Pair pair(contact->GetFixtureA(), contact->GetFixtureB());
    auto found = std::find(_contacts.begin(), _contacts.end(), pair);
    if (found != _contacts.end()) _contacts.erase(found);
}
