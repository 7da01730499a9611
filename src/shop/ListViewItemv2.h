#pragma once
// One entry of a horizontal list: its picture, its focused picture and the
// amount shown under it.
#include <string>

#include "engine/core/Ref.h"

class ListViewItemv2 : public stage::Ref {
public:
    virtual std::string getNormalFrameName() const = 0;
    virtual std::string getFocusFrameName() const = 0;
    virtual int getItemAmount() const = 0;
    int getObjectTag() const { return _objectTag; }
    void setObjectTag(int tag) { _objectTag = tag; }

private:
    int _objectTag = 0;
};
