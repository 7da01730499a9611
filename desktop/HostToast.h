#pragma once
// The desktop's form of a phone toast: a short text in a dark box near the
// bottom of the screen, over the running scene, for a couple of seconds.
#include <string>

namespace pocko {

class HostToast {
public:
    // How long a toast stays up; frames are fixed, so this is 120 frames.
    static constexpr float SHOW_SECONDS = 2.f;
    // The toast's tag among the running scene's children.
    static constexpr int TOAST_TAG = 0x70A57;

    // Shows `text` over the running scene, replacing a toast still shown,
    // and writes it to the log (the only trace of it without a scene or a
    // font).
    static void show(const std::string& text);
};

} // namespace pocko
