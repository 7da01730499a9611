#pragma once
// One row of a table view: a plain node the data source fills with children,
// carrying the index it shows. Cells scrolled out of sight are queued for
// reuse with their children still on them.
#include <sys/types.h>

#include "engine/scene/Node.h"

namespace stage {

class TableViewCell : public Node {
public:
    static constexpr ssize_t INVALID_INDEX = -1;

    static TableViewCell* create();
    bool init() override;

    ssize_t getIdx() const { return _idx; }
    void setIdx(ssize_t idx) { _idx = idx; }
    // Forgets the index; the table does this when the cell goes to the reuse queue.
    void reset() { _idx = INVALID_INDEX; }

protected:
    TableViewCell() = default;

private:
    ssize_t _idx = INVALID_INDEX;
};

} // namespace stage
