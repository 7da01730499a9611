#pragma once
// Every transition kind in one include.
#include "engine/scene/TransitionFade.h"
#include "engine/scene/TransitionMotion.h"
#include "engine/scene/TransitionScene.h"
#include "engine/scene/TransitionSweep.h"
