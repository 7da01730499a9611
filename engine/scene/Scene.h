#pragma once
// The root of what the director shows: a node as large as the window that
// places its bottom-left corner at its position and turns about its centre.
#include "engine/scene/Node.h"

namespace stage {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

protected:
    Scene() = default;
};

} // namespace stage
