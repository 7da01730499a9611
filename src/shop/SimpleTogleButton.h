#pragma once
// A button that belongs to a numbered group in which exactly the last pressed
// button shows its selected picture (the shop's category buttons). A button
// without a group only toggles itself.
#include <string>
#include <vector>

#include "shop/SimpleMenuItem.h"

class SimpleTogleButton : public SimpleMenuItem {
public:
    static SimpleTogleButton* create(const std::string& normal, const std::string& selected, const Callback& callback);
    ~SimpleTogleButton() override;

    // Toggles it (and untoggles the rest of its group) before the press plays.
    void selected() override;
    // This button shows its selected picture and is toggled; every other
    // button of its group shows its normal picture and is not.
    virtual void setTogled();
    virtual bool isTogled() const { return _togled; }

    // Leaves the old group (0 is none) and joins group `group`.
    void setGroup(int group);
    int getGroup() const { return _group; }
    // The buttons of a group, in joining order (empty for an unknown group).
    static std::vector<SimpleTogleButton*> getGroupMembers(int group);

protected:
    SimpleTogleButton() = default;
    void showFrame(bool selectedFrame);
    void untoggle();

    int _group = 0;
    bool _togled = false;
    std::string _normalFrame;
    std::string _selectedFrame;
};
