#pragma once
// Ends the game on a second press of the back key: the first press shows a
// hint as a toast, a second one within two seconds closes the application.
// Time is counted in the game's own frames, so a replay acts the same.
#include <string>

#include "engine/scene/Node.h"

namespace stage {
class EventListenerKeyboard;
}

class DoubleBackKeyExitUtil : public stage::Node {
public:
    // Presses closer together than this end the game.
    static constexpr double EXIT_WINDOW_SECONDS = 2.0;
    static constexpr const char* DEFAULT_MESSAGE = "Press Back again to exit";

    // Added to the owner, whose keyboard it listens to.
    static DoubleBackKeyExitUtil* create(stage::Node* owner);
    ~DoubleBackKeyExitUtil() override;
    bool initWithOwner(stage::Node* owner);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool getEnabled() const { return _enabled; }
    void setMessage(const std::string& text) { _message = text; }
    const std::string& getMessage() const { return _message; }
    void removeListener();

    // A release of the back key: the hint, or the end of the game.
    void onBackReleased();
    void update(float dt) override;

protected:
    DoubleBackKeyExitUtil() = default;

private:
    double _clock = 0.0;
    double _lastPress = 0.0;
    bool _pressedBefore = false;
    bool _enabled = false;
    std::string _message = DEFAULT_MESSAGE;
    stage::EventListenerKeyboard* _listener = nullptr;
};
