/*
 * Shows a short message as a label inside a coloured box that is added to the running scene and
 * removes itself after a delay. HostToast::show logs first, then gives up quietly if the scene,
 * the font or a node is lacking. The only state kept between calls is the cached system font path;
 * the toast on screen is found again by its tag.
 */
#include "desktop/HostToast.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/core/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"

namespace pocko {

namespace {

constexpr float FONT_SIZE_PT = 22.f;
constexpr float PADDING_PT = 14.f;
// Centre of the toast, as a fraction of the screen height from the bottom.
constexpr float HEIGHT_FRACTION = 0.16f;
// Above everything the game draws.
constexpr float TOAST_GLOBAL_Z = 1.0e6f;
const stage::Color4B BOX_COLOR{20, 20, 20, 200};
const stage::Color4B TEXT_COLOR{255, 255, 255, 255};

// The packaged text font when there is one, else a free system font.
std::string findToastFont()
{
    stage::FileUtils* files = stage::FileUtils::getInstance();
    for (const char* name : {"arial.ttf", "font_ttf/arial.ttf"}) {
        if (files->isFileExist(name)) return files->fullPathForFilename(name);
    }
    static std::string systemFont;
    static bool searched = false;
    if (!searched) {
        // Set before the search, so a search that finds nothing is not repeated either; the empty
        // result is kept.
        searched = true;
        std::error_code ec;
        for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
            std::filesystem::recursive_directory_iterator it(root, ec), end;
            // Stops at the first match in directory order; neither of the two names is preferred.
            for (; !ec && it != end && systemFont.empty(); it.increment(ec)) {
                std::string file = it->path().filename().string();
                if (file == "DejaVuSans.ttf" || file == "LiberationSans-Regular.ttf") systemFont = it->path().string();
            }
            ec.clear();
            if (!systemFont.empty()) break;
        }
    }
    return systemFont;
}

} // namespace

void HostToast::show(const std::string& text)
{
    STAGE_LOG_INFO("pocko: toast \"%s\"", text.c_str());
    stage::Director* director = stage::Director::getInstance();
    stage::Scene* scene = director->getRunningScene();
    if (!scene) return;
    std::string font = findToastFont();
    if (font.empty()) {
        STAGE_LOG_WARN("pocko: no font for the toast; it is only logged");
        return;
    }
    stage::Label* label = stage::Label::createWithTTF(text, font, FONT_SIZE_PT);
    if (!label) return;
    label->setTextColor(TEXT_COLOR);
    label->setGlobalZOrder(TOAST_GLOBAL_Z);
    stage::Size textSize = label->getContentSize();
    // The padding counts on both sides: a text of 100 by 26 points gets a box of 128 by 54.
    stage::LayerColor* box =
        stage::LayerColor::create(BOX_COLOR, textSize.width + 2 * PADDING_PT, textSize.height + 2 * PADDING_PT);
    if (!box) return;
    box->setGlobalZOrder(TOAST_GLOBAL_Z);
    label->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(label);

    stage::Size win = director->getWinSize();
    // The box is placed by its lower left corner, hence the half sizes taken off. In a 480 by 320
    // window a 128 by 54 box goes to (176, 24.2).
    box->setPosition(win.width / 2 - box->getContentSize().width / 2,
                     win.height * HEIGHT_FRACTION - box->getContentSize().height / 2);
    // Done only once the new box is ready, so a failure above leaves the old toast up. The old box
    // takes its own timer along, and the new one gets the full time.
    scene->removeChildByTag(TOAST_TAG);
    scene->addChild(box, INT_MAX, TOAST_TAG);
    box->runAction(stage::Sequence::create(stage::DelayTime::create(SHOW_SECONDS), stage::RemoveSelf::create(),
                                           nullptr));
}

} // namespace pocko
