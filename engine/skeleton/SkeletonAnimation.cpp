/*
 * Plays skeletal animations on a node and draws the result as one textured quad per visible slot.
 * The animation calls and node-wide listeners are passed on to the tracks, which hold the playing
 * state, while the skin goes to the pose. Each frame update only advances the tracks' time; the
 * pose is brought up to date when it is drawn or asked for. Tracks and pose both rest on the
 * retained skeleton data, so initWithData has to succeed before anything else is called.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"
#include "engine/skeleton/SkeletonTracks.h"

namespace stage {

namespace {

// Adding 0.5 rounds to the nearest step instead of cutting off: 0.5 becomes 128 and 1 becomes 255.
// Clamping first keeps the cast within a byte.
uint8_t toByte(float unit)
{
    return static_cast<uint8_t>(clampf(unit, 0.f, 1.f) * 255.f + 0.5f);
}

} // namespace

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation()
{
    // The tracks and pose point into the data, so they go first.
    _tracks.reset();
    _pose.reset();
    STAGE_SAFE_RELEASE_NULL(_data);
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonPath, const std::string& atlasPath,
                                                     float scale)
{
    SkeletonData* data = SkeletonData::createFromFiles(jsonPath, atlasPath, scale);
    if (!data) {
        STAGE_LOG_ERROR("skeleton node: \"%s\" with \"%s\" could not be loaded", jsonPath.c_str(), atlasPath.c_str());
        return nullptr;
    }
    return createWithData(data);
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data)
{
    SkeletonAnimation* node = new SkeletonAnimation();
    if (!node->initWithData(data)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// The data is retained before the pose and tracks are built on it, and they are in place before
// the node is scheduled, since update uses the tracks without a check.
bool SkeletonAnimation::initWithData(SkeletonData* data)
{
    if (!data) {
        STAGE_LOG_ERROR("skeleton node: no skeleton data given");
        return false;
    }
    if (!Node::init()) return false;
    assignRetained(_data, data);
    _pose = std::make_unique<SkeletonPose>(data);
    _tracks = std::make_unique<SkeletonTracks>(data);
    scheduleUpdate();
    return true;
}

bool SkeletonAnimation::setSkin(const std::string& name)
{
    // An empty name counts as "default" and is recorded as such. A null skin leaves only the
    // default attachments.
    if (name == "default" || name.empty()) {
        _pose->setSkin(nullptr);
        _skinName = "default";
        return true;
    }
    const SkeletonSkin* skin = _data->findSkin(name);
    if (!skin) {
        STAGE_LOG_WARN("skeleton \"%s\": no skin \"%s\"", _data->getName().c_str(), name.c_str());
        return false;
    }
    _pose->setSkin(skin);
    _skinName = name;
    return true;
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop)
{
    return _tracks->setAnimation(trackIndex, name, loop);
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay)
{
    return _tracks->addAnimation(trackIndex, name, loop, delay);
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const
{
    return _tracks->getCurrent(trackIndex);
}

void SkeletonAnimation::clearTrack(int trackIndex)
{
    _tracks->clearTrack(trackIndex);
}

void SkeletonAnimation::clearTracks()
{
    _tracks->clearTracks();
}

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float seconds)
{
    _tracks->setMix(fromAnimation, toAnimation, seconds);
}

void SkeletonAnimation::setDefaultMix(float seconds)
{
    _tracks->setDefaultMix(seconds);
}

void SkeletonAnimation::setStartListener(TrackEntry::EntryListener listener)
{
    _tracks->setStartListener(std::move(listener));
}

void SkeletonAnimation::setCompleteListener(TrackEntry::CompleteListener listener)
{
    _tracks->setCompleteListener(std::move(listener));
}

void SkeletonAnimation::setEndListener(TrackEntry::EntryListener listener)
{
    _tracks->setEndListener(std::move(listener));
}

void SkeletonAnimation::setTrackStartListener(TrackEntry* entry, TrackEntry::EntryListener listener)
{
    if (entry) entry->setStartListener(std::move(listener));
}

void SkeletonAnimation::setTrackCompleteListener(TrackEntry* entry, TrackEntry::CompleteListener listener)
{
    if (entry) entry->setCompleteListener(std::move(listener));
}

void SkeletonAnimation::setTrackEndListener(TrackEntry* entry, TrackEntry::EntryListener listener)
{
    if (entry) entry->setEndListener(std::move(listener));
}

// Applies the tracks at their current time. Only getPose and draw call it, so a node that is
// updated but not drawn does not pay for posing.
void SkeletonAnimation::refreshPose()
{
    _tracks->apply(*_pose);
}

// The reference is to the node's one pose object, so a later draw or getPose changes what the
// caller sees through it.
const SkeletonPose& SkeletonAnimation::getPose()
{
    refreshPose();
    return *_pose;
}

void SkeletonAnimation::onEnter()
{
    Node::onEnter();
    // A node re-added after a cleanup (which drops its schedules) plays on;
    // scheduling again while scheduled changes nothing.
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt)
{
    // Retained for the update: a listener may remove the node from its parent.
    retain();
    _tracks->update(dt * _timeScale);
    // This may drop the last reference and destroy the node, so no member may be touched after it.
    release();
}

void SkeletonAnimation::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags)
{
    (void)flags;
    if (!renderer) return;
    uint8_t opacity = getDisplayedOpacity();
    // Leaving before refreshPose spares a fully faded node the posing work as well as the drawing.
    if (opacity == 0) return;
    refreshPose();

    const Color3B tint = getDisplayedColor();
    const float nodeR = tint.r / 255.f;
    const float nodeG = tint.g / 255.f;
    const float nodeB = tint.b / 255.f;
    const float nodeA = opacity / 255.f;
    const float z = getGlobalZOrder();
    const auto& slots = _data->getSlots();
    const auto& bones = _pose->getBones();
    const auto& slotPoses = _pose->getSlots();

    // Slot data and slot poses share one index. The quads all carry the node's global z and are
    // submitted in slot order.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const RegionAttachment* attachment = _pose->getAttachment(static_cast<int>(i));
        if (!attachment || !attachment->texture) continue;
        const Color4F& slotColor = slotPoses[i].color;
        float alpha = slotColor.a * attachment->color.a * nodeA;
        if (alpha <= 0.f) continue;
        float red = slotColor.r * attachment->color.r * nodeR;
        float green = slotColor.g * attachment->color.g * nodeG;
        float blue = slotColor.b * attachment->color.b * nodeB;
        BlendMode blend = slots[i].blend;
        // The texture's colours already contain their alpha, so the tint has to be scaled by the
        // final alpha too: red 0.8 at alpha 0.5 goes out as 0.4. Normal blending then has to
        // switch to the premultiplied mode, or alpha would be applied twice; other blend modes
        // stay as they are.
        if (attachment->premultipliedAlpha) {
            red *= alpha;
            green *= alpha;
            blue *= alpha;
            if (blend == BlendMode::ALPHA) blend = BlendMode::PREMULTIPLIED;
        }
        const Color4B color(toByte(red), toByte(green), toByte(blue), toByte(alpha));
        // Corners are stored relative to the bone: the bone's matrix takes them into the node's
        // own space, then `transform` takes them on to where the node is drawn.
        const AffineTransform boneToWorld =
            bones[static_cast<std::size_t>(slots[i].bone)].world.concat(transform);
        Vertex quad[4];
        for (int k = 0; k < 4; ++k) {
            quad[k].position = boneToWorld.apply(attachment->corners[k]);
            quad[k].color = color;
            quad[k].texCoord = attachment->texCoords[k];
        }
        renderer->addQuad(z, attachment->texture, quad, blend);
    }
}

} // namespace stage
