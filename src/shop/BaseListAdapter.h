#pragma once
// What a horizontal list shows: how many entries and the entry at a position.
#include "engine/core/Ref.h"

class ListViewItemv2;

class BaseListAdapter : public stage::Ref {
public:
    virtual int getSize() const = 0;
    // Null outside 0 .. size - 1.
    virtual ListViewItemv2* getItemAtPosition(int index) const = 0;
};
