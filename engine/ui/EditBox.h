#pragma once
// A one-line text field: a background picture stretched to its size, the text
// (or a placeholder while empty) in a TrueType label, and a delegate told when
// editing begins and ends, when the text changes and when return is pressed.
// A tap on it takes the keyboard focus (on the desktop this starts SDL text
// input); the host hands typed text to the focused box through
// handleTextInput, handleBackspace and handleReturn. Centred on its position.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

namespace stage {

class EditBox;
class EventListenerTouchOneByOne;
class Label;
class Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* box) { (void)box; }
    virtual void editBoxEditingDidEnd(EditBox* box) { (void)box; }
    // After every change of the text, typed or set by code.
    virtual void editBoxTextChanged(EditBox* box, const std::string& text)
    {
        (void)box;
        (void)text;
    }
    virtual void editBoxReturn(EditBox* box) { (void)box; }
};

class EditBox : public Node {
public:
    // What may be typed: ANY allows several lines (return types a new line);
    // the others are one line, and return ends editing.
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
    enum class InputFlag { PASSWORD, SENSITIVE, INITIAL_CAPS_WORD, INITIAL_CAPS_SENTENCE, INITIAL_CAPS_ALL_CHARACTERS };
    // The label of the keyboard's return key (phones); kept for the host.
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO };

    // `background` may be null (no picture); it is stretched to `size`.
    static EditBox* create(const Size& size, Sprite* background);
    // An image file, else a sprite-frame name; a missing picture leaves the
    // box without one (and a log line).
    static EditBox* create(const Size& size, const std::string& background);
    ~EditBox() override;

    bool initWithSizeAndBackground(const Size& size, Sprite* background);

    // Sets the text; the delegate hears of it when it differs from the old text.
    void setText(const std::string& text);
    const std::string& getText() const { return _text; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return _placeholder; }

    // A font file, or a font name ("Arial") looked up as "<name>.ttf" (also
    // lower case, also under font_ttf/ and fonts/) through the search paths.
    void setFont(const std::string& fontName, float fontSize);
    void setFontName(const std::string& fontName);
    void setFontSize(float fontSize);
    void setFontColor(const Color3B& color);
    void setFontColor(const Color4B& color);
    void setPlaceholderFont(const std::string& fontName, float fontSize);
    void setPlaceholderFontName(const std::string& fontName);
    void setPlaceholderFontSize(float fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }
    const Color4B& getFontColor() const { return _fontColor; }

    void setInputMode(InputMode mode) { _inputMode = mode; }
    InputMode getInputMode() const { return _inputMode; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return _inputFlag; }
    void setReturnType(KeyboardReturnType type) { _returnType = type; }
    KeyboardReturnType getReturnType() const { return _returnType; }
    // Characters (not bytes) that typing may reach; 0 or less for no limit.
    void setMaxLength(int length) { _maxLength = length; }
    int getMaxLength() const { return _maxLength; }

    void setDelegate(EditBoxDelegate* delegate) { _delegate = delegate; }
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // A disabled box ignores taps and loses the focus.
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }

    // Takes the keyboard focus (from any other box) and starts text input.
    void openKeyboard();
    // Gives the focus up; the delegate hears that editing ended.
    void closeKeyboard();
    bool isEditing() const { return getFocused() == this; }
    // The box that typed text goes to, or null.
    static EditBox* getFocused();

    // Typed text (UTF-8). Characters the input mode does not take, control
    // characters and malformed bytes are dropped. True when the text changed.
    bool handleTextInput(const std::string& utf8);
    // Removes the last character; true when there was one.
    bool handleBackspace();
    // The return key: a new line for ANY, otherwise the end of editing.
    void handleReturn();

    // The label showing the text, and the one showing the placeholder.
    Label* getTextLabel() const { return _textLabel; }
    Label* getPlaceholderLabel() const { return _placeholderLabel; }
    Sprite* getBackground() const { return _background; }

    void onEnter() override;
    void onExit() override;
    void setContentSize(const Size& size) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    EditBox() = default;

private:
    void changeText(const std::string& text);
    void refreshLabels();
    void rebuildLabel(Label*& label, const std::string& fontName, float fontSize);
    void layoutChildren();
    // The part of `utf8` this box accepts.
    std::string filterTyped(const std::string& utf8) const;
    bool hitTest(const Vec2& worldPoint) const;

    std::string _text;
    std::string _placeholder;
    std::string _fontName;
    float _fontSize = 20.f;
    Color4B _fontColor = Color4B::WHITE;
    std::string _placeholderFontName;
    float _placeholderFontSize = 20.f;
    Color4B _placeholderColor{128, 128, 128, 255};
    InputMode _inputMode = InputMode::SINGLE_LINE;
    InputFlag _inputFlag = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
    bool _inputFlagSet = false;
    KeyboardReturnType _returnType = KeyboardReturnType::DEFAULT;
    int _maxLength = 0;
    EditBoxDelegate* _delegate = nullptr;
    bool _enabled = true;
    // Set while the delegate hears of a change, so a delegate that sets the
    // text again does not start an endless exchange.
    bool _notifying = false;

    Sprite* _background = nullptr;
    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

} // namespace stage
