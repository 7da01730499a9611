#pragma once
// Scene changes by number: 0 to 40 name the engine's transitions (17, a fade
// through black, is the one every screen uses); any other number makes no
// transition and leaves the running scene where it is.
#include <string>

#include "engine/scene/Scene.h"

namespace stage {
class TransitionScene;
}

enum _TransitionType {
    TRANSITION_JUMP_ZOOM = 0,
    TRANSITION_PROGRESS_RADIAL_CCW,
    TRANSITION_PROGRESS_RADIAL_CW,
    TRANSITION_PROGRESS_HORIZONTAL,
    TRANSITION_PROGRESS_VERTICAL,
    TRANSITION_PROGRESS_IN_OUT,
    TRANSITION_PROGRESS_OUT_IN,
    TRANSITION_CROSS_FADE,
    TRANSITION_PAGE_TURN_FORWARD,
    TRANSITION_PAGE_TURN_BACKWARD,
    TRANSITION_FADE_TR,
    TRANSITION_FADE_BL,
    TRANSITION_FADE_UP,
    TRANSITION_FADE_DOWN,
    TRANSITION_TURN_OFF_TILES,
    TRANSITION_SPLIT_ROWS,
    TRANSITION_SPLIT_COLS,
    TRANSITION_FADE,
    TRANSITION_FADE_WHITE,
    TRANSITION_FLIP_X_LEFT_OVER,
    TRANSITION_FLIP_X_RIGHT_OVER,
    TRANSITION_FLIP_Y_UP_OVER,
    TRANSITION_FLIP_Y_DOWN_OVER,
    TRANSITION_FLIP_ANGULAR_LEFT_OVER,
    TRANSITION_FLIP_ANGULAR_RIGHT_OVER,
    TRANSITION_ZOOM_FLIP_X_LEFT_OVER,
    TRANSITION_ZOOM_FLIP_X_RIGHT_OVER,
    TRANSITION_ZOOM_FLIP_Y_UP_OVER,
    TRANSITION_ZOOM_FLIP_Y_DOWN_OVER,
    TRANSITION_ZOOM_FLIP_ANGULAR_LEFT_OVER,
    TRANSITION_ZOOM_FLIP_ANGULAR_RIGHT_OVER,
    TRANSITION_SHRINK_GROW,
    TRANSITION_ROTO_ZOOM,
    TRANSITION_MOVE_IN_L,
    TRANSITION_MOVE_IN_R,
    TRANSITION_MOVE_IN_T,
    TRANSITION_MOVE_IN_B,
    TRANSITION_SLIDE_IN_L,
    TRANSITION_SLIDE_IN_R,
    TRANSITION_SLIDE_IN_T,
    TRANSITION_SLIDE_IN_B,
    TRANSITION_MAX_TRANSITION_TYPE = TRANSITION_SLIDE_IN_B,
};

class TransitionsManager : public stage::Scene {
public:
    // The transition every screen change of the game uses.
    static constexpr int DEFAULT_TRANSITION = TRANSITION_FADE;
    static constexpr float DEFAULT_SECONDS = 0.5f;

    static TransitionsManager* sharedManager();
    static void purgeSharedManager();

    // The numbered transition into `scene`, or null for a number outside
    // 0..40 (or no scene). Switches the depth test off, and on for the page
    // turns, which draw in depth.
    stage::TransitionScene* createTransition(int type, float seconds, stage::Scene* scene);
    // Replaces / pushes the running scene through the transition; nothing
    // happens when there is none.
    void transitionScene(int type, float seconds, stage::Scene* scene);
    void transitionPushScene(int type, float seconds, stage::Scene* scene);

protected:
    TransitionsManager() = default;
};
