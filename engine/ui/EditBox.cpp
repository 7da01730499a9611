/*
 * Keeps one line or more of UTF-8 text, shows it through child labels and lets a single box at a
 * time own the keyboard. A tap reaches the touch listener, which opens or closes the keyboard and
 * so moves the shared focus pointer g_focused. Typed text is filtered, cut to the length limit and
 * passed to changeText, which stores it, refreshes the labels and then tells the delegate. Setters
 * for fonts, colours and flags end in the same refresh, which finishes with a layout because the
 * text position depends on the label's new width.
 */
#include "engine/ui/EditBox.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Label.h"

namespace stage {

namespace {

// Space between the box's left edge and the text, points.
constexpr float TEXT_PADDING_POINTS = 6.f;
// What a password shows for each character.
constexpr const char* PASSWORD_MASK = "*";

// The box that has the keyboard, or null. It is a plain pointer that holds no reference, so the
// destructor has to clear it.
EditBox* g_focused = nullptr;

// The code points of `utf8` as whole sequences; malformed bytes are skipped.
std::vector<std::string> splitCharacters(const std::string& utf8)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. A
        // continuation byte or any other value gives 0 and counts as malformed.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        bool ok = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            ok = (static_cast<unsigned char>(utf8[i + k]) & 0xc0) == 0x80;
        }
        // Over-long two-byte forms (0xC0, 0xC1) are not valid UTF-8.
        if (ok && length == 2 && c < 0xc2) ok = false;
        // Only one byte is dropped, so reading resumes at the very next one. In 0xC3 0x41 the
        // broken lead byte goes and the "A" after it is kept.
        if (!ok) {
            ++i;
            continue;
        }
        out.push_back(utf8.substr(i, length));
        i += length;
    }
    return out;
}

// Counts the bytes that are not continuation bytes, so "é" (0xC3 0xA9) counts as 1. It does no
// validation, unlike splitCharacters, and text given to setText is counted as it stands.
std::size_t characterCount(const std::string& utf8)
{
    std::size_t count = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xc0) != 0x80) ++count;
    }
    return count;
}

// The font file for a name: the name itself, else "<name>.ttf" in a few
// usual places; the name as given when nothing is found (the label logs it).
std::string resolveFontFile(const std::string& name)
{
    if (name.empty()) return name;
    FileUtils* files = FileUtils::getInstance();
    if (files->isFileExist(name)) return name;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // For "Arial" the tries run Arial, Arial.ttf, Arial.TTF, then the same three for "arial", then
    // all six again under font_ttf/ and under fonts/. The first hit wins, so an exact spelling
    // goes before lower case within a directory.
    for (const char* dir : {"", "font_ttf/", "fonts/"}) {
        for (const std::string& stem : {name, lower}) {
            for (const char* extension : {"", ".ttf", ".TTF"}) {
                std::string candidate = std::string(dir) + stem + extension;
                if (files->isFileExist(candidate)) return candidate;
            }
        }
    }
    return name;
}

// A node counts as shown only if it and all its ancestors are visible. Hiding a parent leaves the
// box's own flag set, so checking that flag alone would let a hidden box take taps.
bool isShownOnScreen(const Node* node)
{
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

void setTextInput(bool on)
{
    // Without a video subsystem (headless runs, tests) there is no keyboard to start.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

} // namespace

EditBox* EditBox::create(const Size& size, Sprite* background)
{
    auto* box = new EditBox();
    if (box->initWithSizeAndBackground(size, background)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox* EditBox::create(const Size& size, const std::string& background)
{
    Sprite* sprite = nullptr;
    if (!background.empty()) {
        // An image file of that name, else a frame of a loaded sheet.
        if (FileUtils::getInstance()->isFileExist(background)) {
            sprite = Sprite::create(background);
        } else if (SpriteFrameCache::getInstance()->getSpriteFrameByName(background)) {
            sprite = Sprite::createWithSpriteFrameName(background);
        }
        if (!sprite) {
            STAGE_LOG_WARN("EditBox: background %s is neither a sprite frame nor an image; the box has none",
                           background.c_str());
        }
    }
    // The sprite is still null here when no name was given or nothing matched; the other overload
    // accepts that and makes a box without a picture.
    return create(size, sprite);
}

EditBox::~EditBox()
{
    // The focus is dropped directly instead of through closeKeyboard, so the delegate is not
    // called with a box that is half destroyed.
    if (g_focused == this) {
        g_focused = nullptr;
        setTextInput(false);
    }
    // The listener's callbacks capture this box, so it must leave the dispatcher before the box is
    // gone. The release then pairs with the retain made at creation.
    if (_touchListener) {
        if (_touchListener->isRegistered()) {
            if (EventDispatcher* d = Director::getInstance()->getEventDispatcher()) d->removeEventListener(_touchListener);
        }
        _touchListener->release();
    }
}

bool EditBox::initWithSizeAndBackground(const Size& size, Sprite* background)
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (background) {
        _background = background;
        addChild(background, -1);
    }
    setContentSize(size);

    _touchListener = EventListenerTouchOneByOne::create();
    _touchListener->retain();
    // A tap on the field is the field's alone.
    _touchListener->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further. Returning false
    // lets it pass on, which is what happens for a disabled or hidden box and for a tap outside.
    _touchListener->onTouchBegan = [this](Touch* touch, Event*) {
        if (!_enabled || !isShownOnScreen(this)) return false;
        if (hitTest(touch->getLocation())) return true;
        // A tap anywhere else ends editing, and goes on to whatever is there.
        if (isEditing()) closeKeyboard();
        return false;
    };
    // The keyboard opens on release, and only if the finger is still inside. A press that slides
    // off the box before lifting therefore changes nothing.
    _touchListener->onTouchEnded = [this](Touch* touch, Event*) {
        if (_enabled && hitTest(touch->getLocation())) openKeyboard();
    };
    return true;
}

void EditBox::setContentSize(const Size& size)
{
    Node::setContentSize(size);
    layoutChildren();
}

void EditBox::layoutChildren()
{
    const Size& size = _contentSize;
    if (_background) {
        const Size& picture = _background->getContentSize();
        _background->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _background->setPosition(size.width * 0.5f, size.height * 0.5f);
        // No nine-slice: the picture is stretched to the box.
        _background->setScale(picture.width > 0.f ? size.width / picture.width : 1.f,
                              picture.height > 0.f ? size.height / picture.height : 1.f);
    }
    for (Label* label : {_textLabel, _placeholderLabel}) {
        if (!label) continue;
        label->setAnchorPoint(Vec2(0.f, 0.5f));
        float x = TEXT_PADDING_POINTS;
        // Text longer than the box shows its end, where typing happens.
        float room = size.width - 2.f * TEXT_PADDING_POINTS;
        float width = label->getContentSize().width;
        // In a box 100 wide the room is 88. A text 120 wide gets x = 100 - 6 - 120 = -26, so its
        // right edge sits at 94 and its start falls outside the box, where visit clips it. The
        // placeholder keeps its start in view instead.
        if (label == _textLabel && width > room) x = size.width - TEXT_PADDING_POINTS - width;
        label->setPosition(x, size.height * 0.5f);
    }
}

// Takes the pointer by reference so that the member itself is replaced. The old label is removed
// first; with no font name or a size of 0 or less the member stays null, and callers must allow
// for that. The new label starts empty, so a refreshLabels call has to follow to fill it.
void EditBox::rebuildLabel(Label*& label, const std::string& fontName, float fontSize)
{
    if (label) {
        removeChild(label, true);
        label = nullptr;
    }
    if (fontName.empty() || fontSize <= 0.f) return;
    label = Label::createWithTTF("", resolveFontFile(fontName), fontSize);
    if (label) addChild(label, 1);
}

void EditBox::refreshLabels()
{
    // Labels are made on demand, so text and colours may be set before a font; they are kept in
    // the fields and applied here once a font name is known.
    if (!_textLabel && !_fontName.empty()) rebuildLabel(_textLabel, _fontName, _fontSize);
    std::string placeholderFont = _placeholderFontName.empty() ? _fontName : _placeholderFontName;
    if (!_placeholderLabel && !placeholderFont.empty())
        rebuildLabel(_placeholderLabel, placeholderFont, _placeholderFontSize);

    if (_textLabel) {
        std::string shown = _text;
        // One mask character per character, not per byte: "né" is three bytes but shows two stars.
        // _text itself is untouched, so getText still returns the real password.
        if (_inputFlagSet && _inputFlag == InputFlag::PASSWORD) {
            shown.clear();
            for (std::size_t i = characterCount(_text); i > 0; --i) shown += PASSWORD_MASK;
        }
        _textLabel->setString(shown);
        _textLabel->setTextColor(_fontColor);
        // The two visibility tests are opposites, so the text and its placeholder never show
        // together.
        _textLabel->setVisible(!_text.empty());
    }
    if (_placeholderLabel) {
        _placeholderLabel->setString(_placeholder);
        _placeholderLabel->setTextColor(_placeholderColor);
        _placeholderLabel->setVisible(_text.empty());
    }
    layoutChildren();
}

void EditBox::setText(const std::string& text)
{
    changeText(text);
}

// The common path for typed and programmatic changes. Equal text returns early, without a refresh
// or a call to the delegate. The labels are refreshed before the delegate is called, so it finds
// the box already up to date.
void EditBox::changeText(const std::string& text)
{
    if (text == _text) return;
    _text = text;
    refreshLabels();
    // A change made by the delegate from inside this call still updates the text and labels, but
    // is not reported again.
    if (_delegate && !_notifying) {
        _notifying = true;
        // The delegate gets its own copy: it may set the text again.
        std::string copy = _text;
        _delegate->editBoxTextChanged(this, copy);
        _notifying = false;
    }
}

void EditBox::setPlaceHolder(const std::string& text)
{
    _placeholder = text;
    refreshLabels();
}

void EditBox::setFont(const std::string& fontName, float fontSize)
{
    _fontName = fontName;
    _fontSize = fontSize;
    rebuildLabel(_textLabel, _fontName, _fontSize);
    // While the placeholder has no font name of its own it follows the main font, and its size is
    // overwritten too. Once setPlaceholderFont has named a font, changes here leave it alone.
    if (_placeholderFontName.empty()) {
        _placeholderFontSize = fontSize;
        rebuildLabel(_placeholderLabel, _fontName, _placeholderFontSize);
    }
    refreshLabels();
}

void EditBox::setFontName(const std::string& fontName)
{
    setFont(fontName, _fontSize);
}

void EditBox::setFontSize(float fontSize)
{
    setFont(_fontName, fontSize);
}

void EditBox::setFontColor(const Color3B& color)
{
    // A colour without alpha keeps the current one, so a half-transparent text stays
    // half-transparent.
    setFontColor(Color4B(color, _fontColor.a));
}

void EditBox::setFontColor(const Color4B& color)
{
    _fontColor = color;
    refreshLabels();
}

void EditBox::setPlaceholderFont(const std::string& fontName, float fontSize)
{
    _placeholderFontName = fontName;
    _placeholderFontSize = fontSize;
    // An empty name returns the placeholder to the main font, though at the size given here.
    rebuildLabel(_placeholderLabel, _placeholderFontName.empty() ? _fontName : _placeholderFontName,
                 _placeholderFontSize);
    refreshLabels();
}

void EditBox::setPlaceholderFontName(const std::string& fontName)
{
    setPlaceholderFont(fontName, _placeholderFontSize);
}

void EditBox::setPlaceholderFontSize(float fontSize)
{
    setPlaceholderFont(_placeholderFontName, fontSize);
}

void EditBox::setPlaceholderFontColor(const Color3B& color)
{
    setPlaceholderFontColor(Color4B(color, _placeholderColor.a));
}

void EditBox::setPlaceholderFontColor(const Color4B& color)
{
    _placeholderColor = color;
    refreshLabels();
}

void EditBox::setInputFlag(InputFlag flag)
{
    _inputFlag = flag;
    // The flag's default value is INITIAL_CAPS_ALL_CHARACTERS, so this marker is what keeps a box
    // that was never given a flag from turning typed letters into capitals.
    _inputFlagSet = true;
    refreshLabels();
}

void EditBox::setEnabled(bool enabled)
{
    _enabled = enabled;
    if (!enabled && isEditing()) closeKeyboard();
}

EditBox* EditBox::getFocused()
{
    return g_focused;
}

void EditBox::openKeyboard()
{
    if (!_enabled || g_focused == this) return;
    // The old box closes first, so its delegate hears the end of editing before this one hears the
    // beginning.
    if (g_focused) g_focused->closeKeyboard();
    g_focused = this;
    setTextInput(true);
    if (_delegate) _delegate->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard()
{
    if (g_focused != this) return;
    // Focus and text input are given up before the delegate is told. The callback thus sees
    // isEditing as false, and if it opens another box, nothing here undoes that afterwards.
    g_focused = nullptr;
    setTextInput(false);
    if (_delegate) _delegate->editBoxEditingDidEnd(this);
}

std::string EditBox::filterTyped(const std::string& utf8) const
{
    std::string out;
    for (const std::string& ch : splitCharacters(utf8)) {
        const unsigned char c = static_cast<unsigned char>(ch[0]);
        const bool ascii = ch.size() == 1;
        // Control characters are dropped in every mode, except the newline in ANY. This also keeps
        // a zero byte from the strchr test below, which would match it against the string's
        // terminator.
        if (ascii && (c < 0x20 || c == 0x7f)) {
            if (!(c == '\n' && _inputMode == InputMode::ANY)) continue;
        }
        bool accepted = true;
        switch (_inputMode) {
        case InputMode::NUMERIC:
            accepted = ascii && std::isdigit(c);
            break;
        case InputMode::DECIMAL:
            accepted = ascii && (std::isdigit(c) || c == '.' || c == '-');
            break;
        case InputMode::PHONE_NUMBER:
            accepted = ascii && (std::isdigit(c) || std::strchr("+-() *#", c) != nullptr);
            break;
        case InputMode::EMAIL_ADDRESS:
        case InputMode::URL:
            accepted = !(ascii && c == ' ');
            break;
        case InputMode::ANY:
        case InputMode::SINGLE_LINE:
            break;
        }
        if (!accepted) continue;
        // Only ASCII letters are raised; longer sequences are copied unchanged, so "éa" becomes
        // "éA".
        if (ascii && _inputFlagSet && _inputFlag == InputFlag::INITIAL_CAPS_ALL_CHARACTERS) {
            out += static_cast<char>(std::toupper(c));
        } else {
            out += ch;
        }
    }
    return out;
}

bool EditBox::handleTextInput(const std::string& utf8)
{
    std::string typed = filterTyped(utf8);
    if (typed.empty()) return false;
    if (_maxLength > 0) {
        // With a limit of 5 and 3 characters present the room is 2, and typing "abcd" adds "ab".
        // Text set by code may already exceed the limit; the comparison then gives 0 instead of
        // letting the unsigned subtraction wrap around.
        std::size_t room = static_cast<std::size_t>(_maxLength) > characterCount(_text)
                               ? static_cast<std::size_t>(_maxLength) - characterCount(_text)
                               : 0;
        std::vector<std::string> characters = splitCharacters(typed);
        if (characters.size() > room) {
            typed.clear();
            for (std::size_t i = 0; i < room; ++i) typed += characters[i];
        }
        if (typed.empty()) return false;
    }
    changeText(_text + typed);
    return true;
}

bool EditBox::handleBackspace()
{
    if (_text.empty()) return false;
    std::size_t end = _text.size() - 1;
    // Step back over continuation bytes to the start of the last character.
    while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xc0) == 0x80) --end;
    changeText(_text.substr(0, end));
    return true;
}

void EditBox::handleReturn()
{
    if (_inputMode == InputMode::ANY) {
        // The newline goes through the typing path, so it counts towards the length limit and may
        // be refused.
        handleTextInput("\n");
        return;
    }
    // The box may be removed by either call; it lives until the frame's end.
    closeKeyboard();
    if (_delegate) _delegate->editBoxReturn(this);
}

bool EditBox::hitTest(const Vec2& worldPoint) const
{
    Rect box = getNodeToWorldTransform().apply(Rect(Vec2::ZERO, _contentSize));
    return box.containsPoint(worldPoint);
}

void EditBox::onEnter()
{
    Node::onEnter();
    // A box can enter a scene more than once; the check keeps its listener from being added twice.
    if (_touchListener && !_touchListener->isRegistered()) {
        if (EventDispatcher* d = Director::getInstance()->getEventDispatcher())
            d->addEventListenerWithSceneGraphPriority(_touchListener, this);
    }
}

void EditBox::onExit()
{
    // A box leaving the screen cannot keep taking keys.
    if (isEditing()) closeKeyboard();
    Node::onExit();
}

void EditBox::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    if (!renderer) {
        Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The text never spills out of its box.
    AffineTransform nodeToWorld = getNodeToParentTransform().concat(parentTransform);
    // The clip rectangle is in world coordinates, so the parent's transform has to be included.
    // Each push needs the pop after the children are visited, or later nodes would be clipped too.
    renderer->pushClip(getGlobalZOrder(), nodeToWorld.apply(Rect(Vec2::ZERO, _contentSize)));
    Node::visit(renderer, parentTransform, parentFlags);
    renderer->popClip();
}

} // namespace stage
