/*
 * Paints its pictures pixel by pixel into RGBA buffers, turns them into textures and builds one
 * playable layer out of them. DemoLayer::init assembles the nodes, actions and listeners, and
 * leaves out a part whose texture or font is not to be had. Key events only set flags and the jump
 * speed; update turns them into movement once a frame. Taps go a separate way, from the menu item
 * to onButton. While the layer is on stage, the run report reads the tap count and hero position
 * through a callback that onEnter sets and onExit removes.
 */
#include "desktop/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/RunReport.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemSprite.h"

namespace pocko {

namespace {

using stage::Color4B;
using stage::Vec2;

const Color4B SKY_COLOR{118, 190, 250, 255};
const Color4B SKY_COLOR_TAPPED{250, 180, 120, 255};
constexpr float TITLE_FONT_SIZE_PT = 40.f;
constexpr float CAPTION_FONT_SIZE_PT = 18.f;
constexpr float PATROL_SECONDS = 2.f;
constexpr float COIN_TURN_SECONDS = 1.5f;
// onEnter and onExit must use the same key, or the report would keep a callback into a layer that
// has left.
const char* const STATE_SECTION = "demo";

// A small RGBA picture drawn with anti-aliased discs and boxes.
class Canvas {
public:
    // Four bytes a pixel, all zero, so a new canvas is fully transparent and whatever no shape
    // covers stays so.
    Canvas(int width, int height) : _w(width), _h(height), _pixels(static_cast<std::size_t>(width * height * 4), 0) {}

    // The distance inside is the radius minus the distance from the centre, so it is 0 on the rim
    // and negative beyond it.
    void disc(float cx, float cy, float radius, const Color4B& c)
    {
        shape(c, [&](float x, float y) { return radius - std::hypot(x - cx, y - cy); });
    }
    // hx and hy are the half sizes of the box less its corner radius. Box (1, 3)-(159, 47) with
    // corner 12 has centre (80, 25), hx 67 and hy 10. At the centre qx is -67 and qy -10, so
    // outside is -10 and the result 22, the distance to the nearest edge. A corner of 0 gives a
    // sharp box.
    void box(float x0, float y0, float x1, float y1, float corner, const Color4B& c)
    {
        const float cx = (x0 + x1) / 2;
        const float cy = (y0 + y1) / 2;
        const float hx = (x1 - x0) / 2 - corner;
        const float hy = (y1 - y0) / 2 - corner;
        shape(c, [&](float x, float y) {
            // Distance into a rounded box: the corners are discs of `corner`.
            float qx = std::abs(x - cx) - hx;
            float qy = std::abs(y - cy) - hy;
            float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f);
            return corner - outside;
        });
    }
    stage::Texture2D* makeTexture() const { return stage::Texture2D::createWithRGBA(_pixels.data(), _w, _h); }

private:
    // `inside` gives the distance into the shape (negative outside); one
    // pixel of it is blended for smooth edges.
    template <class F>
    void shape(const Color4B& c, F inside)
    {
        // Each shape tests the whole canvas, and what lies beyond its borders is simply cut off.
        for (int y = 0; y < _h; ++y) {
            for (int x = 0; x < _w; ++x) {
                // Sampled at the pixel's centre: a centre right on the edge gets coverage 0.5, and
                // one half a pixel or more inside gets 1.
                float coverage = std::clamp(inside(x + 0.5f, y + 0.5f) + 0.5f, 0.f, 1.f);
                if (coverage <= 0.f) continue;
                uint8_t* p = &_pixels[static_cast<std::size_t>((y * _w + x) * 4)];
                // Blends the shape over what is there, with colours not premultiplied by alpha.
                // White at coverage 0.5 over opaque black gives a = 0.5, outA = 1 and v = 127.5,
                // stored as 128.
                float a = coverage * c.a / 255.f;
                float keep = 1.f - a;
                float outA = a + p[3] / 255.f * keep;
                auto mix = [&](uint8_t dst, uint8_t src) {
                    // Guards the division below: a fully transparent colour on an empty pixel
                    // leaves outA at 0.
                    if (outA <= 0.f) return uint8_t(0);
                    float v = (src * a + dst * (p[3] / 255.f) * keep) / outA;
                    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
                };
                p[0] = mix(p[0], c.r);
                p[1] = mix(p[1], c.g);
                p[2] = mix(p[2], c.b);
                // Alpha has to be written last, because mix reads the old p[3] for all three
                // colours.
                p[3] = static_cast<uint8_t>(std::lround(outA * 255.f));
            }
        }
    }

    int _w;
    int _h;
    std::vector<uint8_t> _pixels;
};

// Later shapes cover earlier ones: the body's radius of 18 over 21 leaves a 3 pixel outline, and
// the feet go on top. The pupil sits right of the middle of the eye, so the unflipped picture
// looks right; DemoLayer::update relies on that when it mirrors the hero.
stage::Texture2D* makeBlobTexture(const Color4B& body, const Color4B& outline)
{
    Canvas c(48, 48);
    c.disc(24, 26, 21, outline);
    c.disc(24, 26, 18, body);
    c.disc(31, 20, 7, Color4B::WHITE);
    c.disc(33, 20, 3.5f, Color4B::BLACK);
    c.box(8, 40, 20, 46, 3, outline);
    c.box(28, 40, 40, 46, 3, outline);
    return c.makeTexture();
}

stage::Texture2D* makeCoinTexture()
{
    Canvas c(32, 32);
    c.disc(16, 16, 15, Color4B{196, 130, 20, 255});
    c.disc(16, 16, 12, Color4B{252, 204, 48, 255});
    c.box(13, 7, 19, 25, 2, Color4B{255, 236, 150, 255});
    return c.makeTexture();
}

// The boxes reach the canvas borders with square corners, so even the outermost pixels get full
// coverage and tiles laid side by side show no soft seam.
stage::Texture2D* makeGroundTexture()
{
    Canvas c(32, 32);
    c.box(0, 0, 32, 32, 0, Color4B{142, 94, 54, 255});
    c.box(0, 0, 32, 9, 0, Color4B{84, 178, 72, 255});
    c.disc(9, 20, 2.5f, Color4B{118, 76, 42, 255});
    c.disc(23, 26, 2, Color4B{118, 76, 42, 255});
    return c.makeTexture();
}

// The dark box ends 4 pixels lower than the face drawn over it, which leaves a rim along the
// bottom edge.
stage::Texture2D* makeButtonTexture(const Color4B& face)
{
    Canvas c(160, 48);
    c.box(1, 3, 159, 47, 12, Color4B{120, 60, 20, 255});
    c.box(1, 1, 159, 43, 12, face);
    return c.makeTexture();
}

// A TrueType font for the title: the packaged one if the asset tree has it,
// else a free system font; "" when there is none.
std::string findTitleFont()
{
    stage::FileUtils* files = stage::FileUtils::getInstance();
    for (const char* name : {"font_ttf/BerlinSansFBDemi-Bold.ttf", "BerlinSansFBDemi-Bold.ttf"}) {
        if (files->isFileExist(name)) return files->fullPathForFilename(name);
    }
    const char* const wanted[] = {"DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf", "DejaVuSans.ttf",
                                  "LiberationSans-Regular.ttf"};
    std::error_code ec;
    // Runs parallel to `wanted`, so the order of the names decides and not the order in which the
    // directories are walked. For one name the first file met is kept.
    std::vector<std::filesystem::path> found(std::size(wanted));
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        // With an error_code a missing or unreadable root ends its walk instead of throwing, and
        // the search goes on with the next root.
        std::filesystem::recursive_directory_iterator it(root, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            std::string file = it->path().filename().string();
            for (std::size_t i = 0; i < std::size(wanted); ++i) {
                if (file == wanted[i] && found[i].empty()) found[i] = it->path();
            }
        }
        ec.clear();
    }
    for (const auto& path : found) {
        if (!path.empty()) return path.string();
    }
    return "";
}

// Null without a font, so callers must test the result before using it.
stage::Label* makeLabel(const std::string& font, const std::string& text, float size)
{
    if (font.empty()) return nullptr;
    return stage::Label::createWithTTF(text, font, size);
}

} // namespace

// Construction has two steps because init can fail; a layer that failed is deleted here, since it
// was not yet handed to the autorelease pool.
DemoLayer* DemoLayer::create()
{
    DemoLayer* layer = new DemoLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

stage::Scene* DemoLayer::createScene()
{
    stage::Scene* scene = stage::Scene::create();
    DemoLayer* layer = DemoLayer::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer);
    return scene;
}

// Fails only when the base layer does. The z orders run from the sky at -10 through ground 0,
// creature 2, coin 3, hero 4 and title 5 to the button and tap count at 6. _sky, _hero and
// _tapsLabel may stay null, so later methods test them.
bool DemoLayer::init()
{
    if (!stage::Layer::init()) return false;
    const stage::Size win = stage::Director::getInstance()->getWinSize();

    _sky = stage::LayerColor::create(SKY_COLOR, win.width, win.height);
    if (_sky) addChild(_sky, -10);

    stage::Texture2D* ground = makeGroundTexture();
    if (ground) {
        float tile = ground->getContentSize().width;
        // Tiles are anchored at their lower left corner and hung so that their top is at
        // GROUND_HEIGHT_PT. The last one may stick out on the right: a width of 500 with 32 point
        // tiles takes 16, covering 512.
        for (float x = 0; x < win.width; x += tile) {
            stage::Sprite* piece = stage::Sprite::createWithTexture(ground);
            piece->setAnchorPoint(Vec2(0, 0));
            piece->setPosition(x, GROUND_HEIGHT_PT - tile);
            addChild(piece, 0);
        }
    }

    std::string font = findTitleFont();
    if (font.empty()) STAGE_LOG_WARN("demo: no TrueType font found; the title is left out");
    if (stage::Label* title = makeLabel(font, "Pocko Adventure", TITLE_FONT_SIZE_PT)) {
        title->setColor(stage::Color3B(255, 250, 230));
        title->setPosition(win.width / 2, win.height - 48);
        addChild(title, 5);
    }

    // A creature that patrols with eased turns, and a coin that spins.
    if (stage::Texture2D* blob = makeBlobTexture(Color4B{222, 80, 90, 255}, Color4B{120, 30, 40, 255})) {
        stage::Sprite* patrol = stage::Sprite::createWithTexture(blob);
        patrol->setPosition(win.width * 0.2f, GROUND_HEIGHT_PT + patrol->getContentSize().height / 2);
        addChild(patrol, 2);
        Vec2 span(win.width * 0.6f, 0);
        // The two moves are relative and cancel out, so the creature goes between 20% and 80% of
        // the width without drifting, however often the pair repeats.
        patrol->runAction(stage::RepeatForever::create(stage::Sequence::create(
            stage::EaseInOut::create(stage::MoveBy::create(PATROL_SECONDS, span), 2.f),
            stage::EaseInOut::create(stage::MoveBy::create(PATROL_SECONDS, Vec2(-span.x, 0)), 2.f), nullptr)));
    }
    if (stage::Texture2D* coinPicture = makeCoinTexture()) {
        stage::Sprite* coin = stage::Sprite::createWithTexture(coinPicture);
        coin->setPosition(win.width / 2, win.height * 0.55f);
        addChild(coin, 3);
        coin->runAction(stage::RepeatForever::create(stage::RotateBy::create(COIN_TURN_SECONDS, 360.f)));
    }

    if (stage::Texture2D* heroPicture = makeBlobTexture(Color4B{90, 200, 120, 255}, Color4B{30, 100, 50, 255})) {
        _hero = stage::Sprite::createWithTexture(heroPicture);
        // This resting height, ground plus half the picture, is computed the same way in onKey and
        // update; the three must agree or the hero could not jump from where it stands.
        _hero->setPosition(win.width * 0.35f, GROUND_HEIGHT_PT + _hero->getContentSize().height / 2);
        addChild(_hero, 4);
    }

    // A button that counts taps and swaps the sky's colour.
    stage::Texture2D* face = makeButtonTexture(Color4B{255, 170, 60, 255});
    stage::Texture2D* pressed = makeButtonTexture(Color4B{220, 120, 30, 255});
    if (face && pressed) {
        auto* item = stage::MenuItemSprite::create(stage::Sprite::createWithTexture(face),
                                                   stage::Sprite::createWithTexture(pressed),
                                                   [this](stage::Ref*) { onButton(); });
        if (stage::Label* caption = makeLabel(font, "Tap me", CAPTION_FONT_SIZE_PT)) {
            caption->setColor(stage::Color3B(90, 40, 10));
            caption->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2 + 1);
            item->addChild(caption, 1);
        }
        stage::Menu* menu = stage::Menu::create(item, nullptr);
        menu->setPosition(win.width - 100, win.height - 110);
        addChild(menu, 6);
    }
    _tapsLabel = makeLabel(font, "Taps: 0", CAPTION_FONT_SIZE_PT);
    if (_tapsLabel) {
        _tapsLabel->setPosition(win.width - 100, win.height - 150);
        addChild(_tapsLabel, 6);
    }

    auto* keys = stage::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](stage::KeyCode code, stage::Event*) { onKey(code, true); };
    keys->onKeyReleased = [this](stage::KeyCode code, stage::Event*) { onKey(code, false); };
    stage::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    scheduleUpdate();
    return true;
}

// The report's callback holds `this`, so it may exist only between onEnter and onExit.
void DemoLayer::onEnter()
{
    stage::Layer::onEnter();
    stage::RunReport::setSection(STATE_SECTION, [this] { return getStateJson(); });
}

void DemoLayer::onExit()
{
    stage::RunReport::removeSection(STATE_SECTION);
    stage::Layer::onExit();
}

void DemoLayer::onKey(stage::KeyCode code, bool pressed)
{
    using stage::KeyCode;
    switch (code) {
    case KeyCode::KEY_LEFT_ARROW:
        _left = pressed;
        break;
    case KeyCode::KEY_RIGHT_ARROW:
        _right = pressed;
        break;
    case KeyCode::KEY_SPACE:
        // A jump starts on the press, from the ground only.
        if (pressed && !_jumpHeld && _hero &&
            _hero->getPositionY() <= GROUND_HEIGHT_PT + _hero->getContentSize().height / 2) {
            _heroVelocityY = HERO_JUMP_PT_PER_FRAME;
        }
        // Remembers the held key, so repeated press events, or holding the key through a landing,
        // start no second jump; a release is needed first.
        _jumpHeld = pressed;
        break;
    case KeyCode::KEY_P:
        if (pressed) {
            stage::Director* director = stage::Director::getInstance();
            if (director->isPaused()) director->resume();
            else director->pause();
        }
        break;
    case KeyCode::KEY_BACK:
        // Back at the demo's only screen leaves, as it does at a game's root.
        if (pressed) stage::Director::getInstance()->end();
        break;
    default:
        break;
    }
}

// Odd counts show the tapped colour and even counts the original one. The count goes on even when
// there is no label to show it.
void DemoLayer::onButton()
{
    ++_taps;
    if (_sky) _sky->setColor((_taps % 2) ? stage::Color3B(SKY_COLOR_TAPPED.r, SKY_COLOR_TAPPED.g, SKY_COLOR_TAPPED.b)
                                         : stage::Color3B(SKY_COLOR.r, SKY_COLOR.g, SKY_COLOR.b));
    if (_tapsLabel) _tapsLabel->setString("Taps: " + std::to_string(_taps));
}

// Moves the hero by fixed steps a frame; dt does not scale them, so the speed follows the frame
// rate.
void DemoLayer::update(float dt)
{
    stage::Layer::update(dt);
    if (!_hero) return;
    const stage::Size win = stage::Director::getInstance()->getWinSize();
    const float halfW = _hero->getContentSize().width / 2;
    const float floorY = GROUND_HEIGHT_PT + _hero->getContentSize().height / 2;
    Vec2 p = _hero->getPosition();
    // Holding both arrows cancels out, and the hero then keeps facing the way it last walked.
    if (_left != _right) {
        p.x += _left ? -HERO_WALK_PT_PER_FRAME : HERO_WALK_PT_PER_FRAME;
        _hero->setFlippedX(_left);
    }
    // Keeps the whole picture on screen. std::clamp needs the window to be at least as wide as the
    // hero.
    p.x = std::clamp(p.x, halfW, win.width - halfW);
    // The speed test is what lets a jump begin, as the hero is then still exactly at floorY. The
    // position moves before gravity acts, so a jump adds 9, 8.5, 8 and so on: it peaks 85.5 points
    // up after 18 frames and lands on the 37th.
    if (p.y > floorY || _heroVelocityY > 0.f) {
        p.y += _heroVelocityY;
        _heroVelocityY -= GRAVITY_PT_PER_FRAME2;
        if (p.y <= floorY) {
            // Snapping to the exact floor stops the fall and makes the ground test in onKey true
            // again.
            p.y = floorY;
            _heroVelocityY = 0.f;
        }
    }
    _hero->setPosition(p);
}

stage::Vec2 DemoLayer::getHeroPosition() const
{
    return _hero ? _hero->getPosition() : Vec2::ZERO;
}

std::string DemoLayer::getStateJson() const
{
    Vec2 hero = getHeroPosition();
    return "{\"taps\": " + std::to_string(_taps) + ", \"hero\": {\"x\": " + stage::RunReport::formatNumber(hero.x) +
           ", \"y\": " + stage::RunReport::formatNumber(hero.y) + "}}";
}

} // namespace pocko
