/*
 * Turns skeleton JSON into the bones, slots, skins and animation clips of a SkeletonData. The read
 * runs in a fixed order, because slots look up bones by name, skins need the final slot list, and
 * clips refer to both by index. The steps collect their results in one ReadState, which is moved
 * into the data only after the last of them succeeds, so a failed read leaves the data as it was.
 * Structural errors stop the read, while unknown names, unsupported kinds and odd numbers are
 * skipped or given defaults and logged. Attachment names from slots, skins and clips go through
 * one per-slot list, so they share the same indices.
 */
#include "engine/skeleton/SkeletonJsonReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonClip.h"
#include "engine/skeleton/SkeletonData.h"

namespace stage {

namespace {

using JsonValue = rapidjson::Value;
constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.f;

// Everything read so far; moved into the data once the whole file is good.
struct ReadState {
    // Borrowed from the reader's name string and used only in log lines.
    const char* file = "";
    float scale = 1.f;
    Atlas* atlas = nullptr;
    std::vector<SkeletonBoneData> bones;
    // Grows only in readSlots. Later steps hold references to its elements while they add
    // attachment names, so nothing may be appended to it after that.
    std::vector<SkeletonSlotData> slots;
    std::unordered_map<std::string, int> boneIndex;
    std::unordered_map<std::string, int> slotIndex;
    // Held by pointer so that a reference to a skin stays valid when another skin is appended.
    std::vector<std::unique_ptr<SkeletonSkin>> skins;
    // Owns the attachments that the skins point to with plain pointers. Moving this vector or its
    // unique_ptrs leaves the attachments at their addresses, so those pointers survive the
    // hand-over to the data.
    std::vector<std::unique_ptr<RegionAttachment>> attachments;
    std::vector<std::unique_ptr<SkeletonClip>> animations;
    // Warned about once per file.
    bool sawBezier = false;
    bool sawNumberOutOfRange = false;
    // A set, so a kind that turns up in many places is reported once.
    std::set<std::string> skippedKinds;
};

// No real skeleton has a length, position, angle or scale this large; a
// bigger number (or one past a float's range) gives its default instead, so
// the arithmetic on it stays finite.
constexpr double kMaxMagnitude = 1e6;
// Key times are seconds within an hour.
constexpr double kMaxKeyTime = 3600.0;
// A clip whose last key comes sooner than this is a still pose: counting
// its passes would run past any integer.
constexpr float kMinDuration = 1e-3f;

// Both bounds are included. NaN and the infinities fail the isfinite test.
bool inRange(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

// A missing or non-numeric member gives the fallback silently, while a number out of range also
// sets the flag for the warning. The test is made on the double, before the cast, since converting
// a double that a float cannot hold is undefined. With the limit at 1e6, a "length" of 2e6 yields
// the fallback and 1e6 itself is kept.
float numberOr(ReadState& state, const JsonValue& object, const char* key, float fallback)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return fallback;
    double value = it->value.GetDouble();
    if (!inRange(value, -kMaxMagnitude, kMaxMagnitude)) {
        state.sawNumberOutOfRange = true;
        return fallback;
    }
    return static_cast<float>(value);
}

// A key's "time": seconds from 0 up to an hour, else 0.
float keyTimeOf(ReadState& state, const JsonValue& value)
{
    double time = value.GetDouble();
    if (!inRange(time, 0.0, kMaxKeyTime)) {
        state.sawNumberOutOfRange = true;
        return 0.f;
    }
    return static_cast<float>(time);
}

// A key without a numeric "time" counts as sitting at the start of the clip.
float keyTime(ReadState& state, const JsonValue& key)
{
    auto it = key.FindMember("time");
    if (it == key.MemberEnd() || !it->value.IsNumber()) return 0.f;
    return keyTimeOf(state, it->value);
}

// The result points into the parsed document, so it lasts only as long as the document does.
// Callers pass nullptr as the fallback to tell a missing string from a present one. The value must
// be an object, which callers check first.
const char* stringOr(const JsonValue& object, const char* key, const char* fallback)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return fallback;
    return it->value.GetString();
}

// Returns the member whatever its type, so callers still test the type before using it. Null means
// it is absent.
const JsonValue* member(const JsonValue& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Returns 0 to 15 for a digit of either case, or -1 for any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "rrggbbaa" (or "rrggbb", fully opaque).
bool parseColor(const char* text, Color4F& out)
{
    // The result is written only once every digit has been read, so a false return leaves it
    // untouched. For example "ff8000" gives red 255/255 = 1, green 128/255 = about 0.5 and blue 0,
    // and the alpha stays at its initial 1 because the loop runs three times.
    std::size_t length = std::strlen(text);
    if (length != 6 && length != 8) return false;
    float channels[4] = {1.f, 1.f, 1.f, 1.f};
    for (std::size_t i = 0; i < length / 2; ++i) {
        int high = hexDigit(text[i * 2]);
        int low = hexDigit(text[i * 2 + 1]);
        if (high < 0 || low < 0) return false;
        channels[i] = static_cast<float>(high * 16 + low) / 255.f;
    }
    out = Color4F(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Without a "color" member the caller's value stays as it is, while a malformed one is replaced by
// white. The owner's name serves the log line only.
void readColorMember(ReadState& state, const JsonValue& object, const char* owner, Color4F& out)
{
    const JsonValue* color = member(object, "color");
    if (!color) return;
    if (!color->IsString() || !parseColor(color->GetString(), out)) {
        STAGE_LOG_WARN("skeleton \"%s\": bad colour on \"%s\"; white is used", state.file, owner);
        out = Color4F(1.f, 1.f, 1.f, 1.f);
    }
}

// Finds the name in the slot's list or appends it, and returns its index. Names are never removed
// or reordered here, so an index already stored in a skin, a setup pose or a key stays right as
// the list grows.
int internAttachmentName(SkeletonSlotData& slot, const std::string& name)
{
    auto it = std::find(slot.attachmentNames.begin(), slot.attachmentNames.end(), name);
    if (it != slot.attachmentNames.end()) return static_cast<int>(it - slot.attachmentNames.begin());
    slot.attachmentNames.push_back(name);
    return static_cast<int>(slot.attachmentNames.size()) - 1;
}

// A missing curve, or a string other than "stepped", means a straight line to the next key.
KeyCurve readCurve(ReadState& state, const JsonValue& key)
{
    const JsonValue* curve = member(key, "curve");
    if (!curve) return KeyCurve::LINEAR;
    if (curve->IsString()) {
        if (std::strcmp(curve->GetString(), "stepped") == 0) return KeyCurve::STEPPED;
        return KeyCurve::LINEAR;
    }
    // Bezier handles (an array, or a number with c2..c4 beside it) play as
    // straight lines.
    state.sawBezier = true;
    return KeyCurve::LINEAR;
}

// Bones are stored in file order and a parent must already be in the index, so each parent's index
// is lower than its child's. Code that walks the list front to back can therefore rely on the
// parent having been handled. A bone that names itself as parent fails too, as it is indexed only
// after the lookup.
bool readBones(ReadState& state, const JsonValue& root)
{
    const JsonValue* bones = member(root, "bones");
    if (!bones || !bones->IsArray() || bones->Empty()) {
        STAGE_LOG_ERROR("skeleton \"%s\": no \"bones\" array", state.file);
        return false;
    }
    for (const JsonValue& entry : bones->GetArray()) {
        if (!entry.IsObject() || !member(entry, "name") || !entry["name"].IsString()) {
            STAGE_LOG_ERROR("skeleton \"%s\": a bone without a name", state.file);
            return false;
        }
        SkeletonBoneData bone;
        bone.name = entry["name"].GetString();
        if (const JsonValue* parent = member(entry, "parent"); parent && parent->IsString()) {
            auto it = state.boneIndex.find(parent->GetString());
            if (it == state.boneIndex.end()) {
                STAGE_LOG_ERROR("skeleton \"%s\": bone \"%s\" names parent \"%s\", which is not defined before it",
                                state.file, bone.name.c_str(), parent->GetString());
                return false;
            }
            bone.parent = it->second;
        }
        // The file scale applies to lengths and positions only. Rotation and the bone's own scale
        // are independent of size, so they are taken as written.
        bone.length = numberOr(state, entry, "length", 0.f) * state.scale;
        bone.x = numberOr(state, entry, "x", 0.f) * state.scale;
        bone.y = numberOr(state, entry, "y", 0.f) * state.scale;
        bone.rotation = numberOr(state, entry, "rotation", 0.f);
        bone.scaleX = numberOr(state, entry, "scaleX", 1.f);
        bone.scaleY = numberOr(state, entry, "scaleY", 1.f);
        // The size before the push is the index this bone is about to get. A failed emplace means
        // the name is already taken.
        if (!state.boneIndex.emplace(bone.name, static_cast<int>(state.bones.size())).second) {
            STAGE_LOG_ERROR("skeleton \"%s\": bone \"%s\" is defined twice", state.file, bone.name.c_str());
            return false;
        }
        state.bones.push_back(bone);
    }
    return true;
}

// A file without slots is accepted and simply shows nothing. Each slot has to name a bone that
// readBones has already indexed.
bool readSlots(ReadState& state, const JsonValue& root)
{
    const JsonValue* slots = member(root, "slots");
    if (!slots) return true;
    if (!slots->IsArray()) {
        STAGE_LOG_ERROR("skeleton \"%s\": \"slots\" is not an array", state.file);
        return false;
    }
    for (const JsonValue& entry : slots->GetArray()) {
        // The lookups may only be made on an object, so any other entry becomes a null name and
        // ends in the error below.
        const char* name = entry.IsObject() ? stringOr(entry, "name", nullptr) : nullptr;
        const char* boneName = name ? stringOr(entry, "bone", nullptr) : nullptr;
        if (!name || !boneName) {
            STAGE_LOG_ERROR("skeleton \"%s\": a slot without a name or a bone", state.file);
            return false;
        }
        auto bone = state.boneIndex.find(boneName);
        if (bone == state.boneIndex.end()) {
            STAGE_LOG_ERROR("skeleton \"%s\": slot \"%s\" names unknown bone \"%s\"", state.file, name, boneName);
            return false;
        }
        SkeletonSlotData slot;
        slot.name = name;
        slot.bone = bone->second;
        readColorMember(state, entry, name, slot.color);
        // The slot's list is still empty here, so a setup attachment always gets index 0. Its
        // picture is matched later, when a skin defines the same name for this slot.
        if (const char* attachment = stringOr(entry, "attachment", nullptr)) {
            slot.setupAttachment = internAttachmentName(slot, attachment);
        }
        const char* blend = stringOr(entry, "blend", "normal");
        // Any other blend name keeps the default alpha blending.
        if (std::strcmp(blend, "additive") == 0) slot.blend = BlendMode::ADDITIVE;
        if (!state.slotIndex.emplace(slot.name, static_cast<int>(state.slots.size())).second) {
            STAGE_LOG_ERROR("skeleton \"%s\": slot \"%s\" is defined twice", state.file, name);
            return false;
        }
        state.slots.push_back(slot);
    }
    return true;
}

// Places the (possibly trimmed) region inside the attachment's box and
// turns the box into bone space.
void layOutRegion(ReadState& state, RegionAttachment& attachment, const AtlasRegion& region, const JsonValue& entry)
{
    float scale = state.scale;
    // The box is the untrimmed picture. When the JSON gives no size, the size of the original
    // picture from the atlas is used, and either one is multiplied by the file scale.
    float width = numberOr(state, entry, "width", static_cast<float>(region.originalWidth)) * scale;
    float height = numberOr(state, entry, "height", static_cast<float>(region.originalHeight)) * scale;
    float scaleX = numberOr(state, entry, "scaleX", 1.f);
    float scaleY = numberOr(state, entry, "scaleY", 1.f);
    float x = numberOr(state, entry, "x", 0.f) * scale;
    float y = numberOr(state, entry, "y", 0.f) * scale;
    float rotation = numberOr(state, entry, "rotation", 0.f) * kRadiansPerDegree;

    // At least 1, so that the divisions below cannot be by zero.
    float originalWidth = static_cast<float>(std::max(region.originalWidth, 1));
    float originalHeight = static_cast<float>(std::max(region.originalHeight, 1));
    // Bone units per atlas pixel. With a file scale of 0.25, an original width of 100 and no
    // "width" in the JSON, the box is 25 wide and a pixel covers 25 / 100 = 0.25 units, times the
    // attachment's own scale.
    float pixelScaleX = width / originalWidth * scaleX;
    float pixelScaleY = height / originalHeight * scaleY;
    // The untrimmed box is centred on the attachment's origin, and the trimmed picture sits inside
    // it at its offset. Continuing the example with a region 60 pixels wide at offset 10, left is
    // -12.5 + 2.5 = -10 and right is -10 + 15 = 5. Leaving out the offset would make trimmed
    // pictures jump sideways against untrimmed ones.
    float left = -width * 0.5f * scaleX + region.offsetX * pixelScaleX;
    float bottom = -height * 0.5f * scaleY + region.offsetY * pixelScaleY;
    float right = left + static_cast<float>(region.width) * pixelScaleX;
    float top = bottom + static_cast<float>(region.height) * pixelScaleY;

    // Picture corners counter-clockwise from the bottom left.
    Vec2 box[4] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    float cosine = std::cos(rotation);
    float sine = std::sin(rotation);
    // The packed area's corners in the same order; a picture packed turned
    // counter-clockwise by k quarter turns has its corner i at packed corner i + k.
    Vec2 packed[4] = {{region.u, region.v2}, {region.u2, region.v2}, {region.u2, region.v}, {region.u, region.v}};
    // Whole quarter turns, so 90 degrees gives 1 and 270 gives 3.
    int turns = region.degrees / 90;
    Vec2 corners[4];
    Vec2 texCoords[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2& p = box[i];
        // Scaling is already in the box, so this rotates about the attachment's origin and then
        // moves by its position. The order matters, since moving first would swing the picture
        // around the bone.
        corners[i] = Vec2(p.x * cosine - p.y * sine + x, p.x * sine + p.y * cosine + y);
        // With one quarter turn, the picture's bottom left corner takes packed corner 1, (u2, v2),
        // and its top left wraps round to packed corner 0.
        texCoords[i] = packed[(i + turns) % 4];
    }
    // Renderer order: bottom left, bottom right, top left, top right.
    static constexpr int kQuadOrder[4] = {0, 1, 3, 2};
    // The last two corners change places, because the counter-clockwise order has top right before
    // top left.
    for (int i = 0; i < 4; ++i) {
        attachment.corners[i] = corners[kQuadOrder[i]];
        attachment.texCoords[i] = texCoords[kQuadOrder[i]];
    }
}

// Fills one skin from an object that maps slot names to attachments. Only a value that is not an
// object fails the whole read; an unknown slot or a missing region costs just that entry, so one
// missing picture does not prevent the skeleton from loading.
bool readSkinAttachments(ReadState& state, SkeletonSkin& skin, const JsonValue& slots)
{
    if (!slots.IsObject()) {
        STAGE_LOG_ERROR("skeleton \"%s\": skin \"%s\" is not an object", state.file, skin.name.c_str());
        return false;
    }
    for (const auto& slotEntry : slots.GetObject()) {
        const char* slotName = slotEntry.name.GetString();
        auto slotIt = state.slotIndex.find(slotName);
        if (slotIt == state.slotIndex.end() || !slotEntry.value.IsObject()) {
            STAGE_LOG_WARN("skeleton \"%s\": skin \"%s\" names unknown slot \"%s\"; skipped", state.file,
                           skin.name.c_str(), slotName);
            continue;
        }
        int slotIndex = slotIt->second;
        // Not const, because new attachment names are added to the slot's list below.
        SkeletonSlotData& slot = state.slots[static_cast<std::size_t>(slotIndex)];
        for (const auto& attachmentEntry : slotEntry.value.GetObject()) {
            std::string key = attachmentEntry.name.GetString();
            const JsonValue& entry = attachmentEntry.value;
            if (!entry.IsObject()) continue;
            const char* kind = stringOr(entry, "type", "region");
            // Only textured quads are built here; other kinds are remembered for a single warning
            // at the end of the read.
            if (std::strcmp(kind, "region") != 0) {
                state.skippedKinds.insert(kind);
                continue;
            }
            // The picture is looked up by "path", then "name", then the attachment's key. The
            // attachment itself keeps the key as its name, because slots and clips refer to it by
            // that, so several keys can show the same region.
            std::string regionName = stringOr(entry, "path", stringOr(entry, "name", key.c_str()));
            const AtlasRegion* region = state.atlas ? state.atlas->findRegion(regionName) : nullptr;
            if (!region) {
                STAGE_LOG_WARN("skeleton \"%s\": attachment \"%s\" of slot \"%s\" has no atlas region \"%s\"; "
                               "it is not drawn", state.file, key.c_str(), slotName, regionName.c_str());
                continue;
            }
            auto attachment = std::make_unique<RegionAttachment>();
            attachment->name = key;
            const AtlasPage& page = state.atlas->getPages()[static_cast<std::size_t>(region->page)];
            attachment->texture = page.texture;
            attachment->premultipliedAlpha = page.premultipliedAlpha;
            readColorMember(state, entry, key.c_str(), attachment->color);
            layOutRegion(state, *attachment, *region, entry);

            std::size_t nameIndex = static_cast<std::size_t>(internAttachmentName(slot, key));
            auto& bySlot = skin.attachments[static_cast<std::size_t>(slotIndex)];
            // The index comes from the slot's list, which all skins share, so this skin's row can
            // be shorter. With a row of one entry and index 3, it grows to four and entries 1 and
            // 2 are null. Rows are allowed to differ in length, as SkeletonSkin::find returns null
            // past the end.
            if (bySlot.size() <= nameIndex) bySlot.resize(nameIndex + 1, nullptr);
            // The plain pointer has to be taken before the move on the next line, which leaves the
            // unique_ptr empty.
            bySlot[nameIndex] = attachment.get();
            state.attachments.push_back(std::move(attachment));
        }
    }
    return true;
}

// Accepts both layouts of "skins": an object that maps skin names to their slots, and an array of
// objects that each have a "name" and "attachments". It has to run after readSlots, since each
// skin gets one row per slot.
bool readSkins(ReadState& state, const JsonValue& root)
{
    // Returns the skin of that name, or appends a new one with an empty row for each slot. Entries
    // that repeat a name are therefore merged into one skin.
    auto makeSkin = [&state](const std::string& name) -> SkeletonSkin& {
        if (name == "default") return *state.skins.front();
        for (auto& skin : state.skins) {
            if (skin->name == name) return *skin;
        }
        auto skin = std::make_unique<SkeletonSkin>();
        skin->name = name;
        skin->attachments.resize(state.slots.size());
        state.skins.push_back(std::move(skin));
        return *state.skins.back();
    };
    // Created before anything is read, so that the default skin is at index 0 even when the file
    // lists it later or not at all.
    auto defaultSkin = std::make_unique<SkeletonSkin>();
    defaultSkin->name = "default";
    defaultSkin->attachments.resize(state.slots.size());
    state.skins.push_back(std::move(defaultSkin));

    const JsonValue* skins = member(root, "skins");
    if (!skins) return true;
    if (skins->IsObject()) {
        for (const auto& entry : skins->GetObject()) {
            if (!readSkinAttachments(state, makeSkin(entry.name.GetString()), entry.value)) return false;
        }
        return true;
    }
    if (skins->IsArray()) {
        for (const JsonValue& entry : skins->GetArray()) {
            const char* name = entry.IsObject() ? stringOr(entry, "name", nullptr) : nullptr;
            if (!name) {
                STAGE_LOG_ERROR("skeleton \"%s\": a skin without a name", state.file);
                return false;
            }
            SkeletonSkin& skin = makeSkin(name);
            // A skin without attachments is still created, so it can be found by name and is
            // merely empty.
            if (const JsonValue* attachments = member(entry, "attachments")) {
                if (!readSkinAttachments(state, skin, *attachments)) return false;
            }
        }
        return true;
    }
    STAGE_LOG_ERROR("skeleton \"%s\": \"skins\" is neither an object nor an array", state.file);
    return false;
}

// The latest "time" anywhere inside an animation, whatever the timeline.
// Walked with a list of its own rather than by recursion, so no nesting the
// JSON reader accepts can run it out of stack.
float latestKeyTime(ReadState& state, const JsonValue& animation)
{
    float latest = 0.f;
    std::vector<const JsonValue*> pending{&animation};
    while (!pending.empty()) {
        const JsonValue* value = pending.back();
        pending.pop_back();
        if (value->IsObject()) {
            for (const auto& entry : value->GetObject()) {
                // Any numeric "time" at any depth counts, including those in timelines that are
                // otherwise skipped. A clip so keeps its full length even if its last key belongs
                // to an unsupported timeline.
                if (std::strcmp(entry.name.GetString(), "time") == 0 && entry.value.IsNumber()) {
                    latest = std::max(latest, keyTimeOf(state, entry.value));
                } else if (entry.value.IsObject() || entry.value.IsArray()) {
                    pending.push_back(&entry.value);
                }
            }
        } else if (value->IsArray()) {
            for (const JsonValue& item : value->GetArray()) {
                if (item.IsObject() || item.IsArray()) pending.push_back(&item);
            }
        }
    }
    // For example, a last key at 0.0005 s gives a duration of 0, which marks a still pose.
    return latest < kMinDuration ? 0.f : latest;
}

// Puts keys in time order whatever their order in the file. The sort is stable, so keys with equal
// times keep their file order.
template <class Key>
void sortKeys(std::vector<Key>& keys)
{
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Adds one BoneTimeline to the clip for each known bone that has at least one usable key. The
// caller has checked that the value is an object.
void readBoneTimelines(ReadState& state, SkeletonClip& clip, const JsonValue& bones)
{
    for (const auto& boneEntry : bones.GetObject()) {
        const char* boneName = boneEntry.name.GetString();
        auto boneIt = state.boneIndex.find(boneName);
        if (boneIt == state.boneIndex.end() || !boneEntry.value.IsObject()) {
            STAGE_LOG_WARN("skeleton \"%s\": animation \"%s\" keys unknown bone \"%s\"; skipped", state.file,
                           clip.name.c_str(), boneName);
            continue;
        }
        BoneTimeline timeline;
        timeline.bone = boneIt->second;
        for (const auto& timelineEntry : boneEntry.value.GetObject()) {
            std::string kind = timelineEntry.name.GetString();
            if (!timelineEntry.value.IsArray()) continue;
            bool known = kind == "rotate" || kind == "translate" || kind == "scale";
            if (!known) {
                state.skippedKinds.insert("bone timeline " + kind);
                continue;
            }
            for (const JsonValue& key : timelineEntry.value.GetArray()) {
                if (!key.IsObject()) continue;
                float time = keyTime(state, key);
                KeyCurve curve = readCurve(state, key);
                if (kind == "rotate") {
                    AngleKey angle;
                    angle.time = time;
                    angle.curve = curve;
                    // A numeric "angle" wins over "value". The mere presence of "value" marks the
                    // angles as unwrapped, and the flag covers the bone's whole rotate timeline,
                    // so one such key switches off the short way round for all its keys.
                    if (const JsonValue* value = member(key, "angle"); value && value->IsNumber()) {
                        angle.angle = numberOr(state, key, "angle", 0.f);
                    } else {
                        angle.angle = numberOr(state, key, "value", 0.f);
                        if (member(key, "value")) timeline.shortestTurn = false;
                    }
                    timeline.rotate.push_back(angle);
                } else {
                    // A missing axis must change nothing, which is 1 for a factor and 0 for an
                    // offset. Only offsets are lengths: at a file scale of 0.25, a translate x of
                    // 40 becomes 10, while a scale x of 2 stays 2.
                    bool isScale = kind == "scale";
                    float fallback = isScale ? 1.f : 0.f;
                    float factor = isScale ? 1.f : state.scale;
                    PairKey pair;
                    pair.time = time;
                    pair.curve = curve;
                    pair.x = numberOr(state, key, "x", fallback) * factor;
                    pair.y = numberOr(state, key, "y", fallback) * factor;
                    (isScale ? timeline.scale : timeline.translate).push_back(pair);
                }
            }
        }
        sortKeys(timeline.rotate);
        sortKeys(timeline.translate);
        sortKeys(timeline.scale);
        // A bone whose timelines were all empty or unsupported is left out of the clip. The
        // duration is unaffected, as it was worked out separately.
        if (!timeline.rotate.empty() || !timeline.translate.empty() || !timeline.scale.empty()) {
            clip.bones.push_back(std::move(timeline));
        }
    }
}

// The counterpart of readBoneTimelines for attachment and colour keys, with the same treatment of
// unknown names and empty timelines.
void readSlotTimelines(ReadState& state, SkeletonClip& clip, const JsonValue& slots)
{
    for (const auto& slotEntry : slots.GetObject()) {
        const char* slotName = slotEntry.name.GetString();
        auto slotIt = state.slotIndex.find(slotName);
        if (slotIt == state.slotIndex.end() || !slotEntry.value.IsObject()) {
            STAGE_LOG_WARN("skeleton \"%s\": animation \"%s\" keys unknown slot \"%s\"; skipped", state.file,
                           clip.name.c_str(), slotName);
            continue;
        }
        SlotTimeline timeline;
        timeline.slot = slotIt->second;
        // An attachment key may use a name that no skin defines, so the slot's list can still grow
        // here. The skins' find returns null for such an index.
        SkeletonSlotData& slot = state.slots[static_cast<std::size_t>(timeline.slot)];
        for (const auto& timelineEntry : slotEntry.value.GetObject()) {
            std::string kind = timelineEntry.name.GetString();
            if (!timelineEntry.value.IsArray()) continue;
            if (kind == "attachment") {
                for (const JsonValue& key : timelineEntry.value.GetArray()) {
                    if (!key.IsObject()) continue;
                    AttachmentKey attachment;
                    attachment.time = keyTime(state, key);
                    // A key without a string "name" keeps the default of -1, which hides the
                    // slot's attachment from that time on.
                    if (const char* name = stringOr(key, "name", nullptr)) {
                        attachment.attachment = internAttachmentName(slot, name);
                    }
                    timeline.attachment.push_back(attachment);
                }
            } else if (kind == "color" || kind == "rgba") {
                // Both spellings feed the same list, and a key without a colour stays white.
                for (const JsonValue& key : timelineEntry.value.GetArray()) {
                    if (!key.IsObject()) continue;
                    ColorKey color;
                    color.time = keyTime(state, key);
                    color.curve = readCurve(state, key);
                    readColorMember(state, key, slotName, color.color);
                    timeline.color.push_back(color);
                }
            } else {
                state.skippedKinds.insert("slot timeline " + kind);
            }
        }
        sortKeys(timeline.attachment);
        sortKeys(timeline.color);
        if (!timeline.attachment.empty() || !timeline.color.empty()) clip.slots.push_back(std::move(timeline));
    }
}

// Runs last, as it needs the bone and slot indices. A file without animations is accepted, and an
// animation that is not an object is skipped with a warning.
bool readAnimations(ReadState& state, const JsonValue& root)
{
    const JsonValue* animations = member(root, "animations");
    if (!animations) return true;
    if (!animations->IsObject()) {
        STAGE_LOG_ERROR("skeleton \"%s\": \"animations\" is not an object", state.file);
        return false;
    }
    for (const auto& entry : animations->GetObject()) {
        auto clip = std::make_unique<SkeletonClip>();
        clip->name = entry.name.GetString();
        if (!entry.value.IsObject()) {
            STAGE_LOG_WARN("skeleton \"%s\": animation \"%s\" is not an object; skipped", state.file,
                           clip->name.c_str());
            continue;
        }
        // Measured on the raw JSON rather than on the keys kept below, so that skipped timelines
        // still count.
        clip->duration = latestKeyTime(state, entry.value);
        if (const JsonValue* bones = member(entry.value, "bones"); bones && bones->IsObject()) {
            readBoneTimelines(state, *clip, *bones);
        }
        if (const JsonValue* slots = member(entry.value, "slots"); slots && slots->IsObject()) {
            readSlotTimelines(state, *clip, *slots);
        }
        state.animations.push_back(std::move(clip));
    }
    return true;
}

} // namespace

SkeletonJsonReader::SkeletonJsonReader(Atlas* atlas, float scale, const std::string& nameForLog)
    : _atlas(atlas), _scale(scale), _name(nameForLog)
{
}

// Returns false after logging the reason, with the data untouched. It does not set the data's
// atlas; SkeletonData::createWithJson does that once this succeeds.
bool SkeletonJsonReader::read(const std::string& json, SkeletonData& data)
{
    rapidjson::Document document;
    std::string error;
    if (!JsonParser::parse(json, document, error)) {
        STAGE_LOG_ERROR("skeleton \"%s\": JSON error: %s", _name.c_str(), error.c_str());
        return false;
    }
    if (!document.IsObject()) {
        STAGE_LOG_ERROR("skeleton \"%s\": the top level is not an object", _name.c_str());
        return false;
    }

    ReadState state;
    state.file = _name.c_str();
    state.scale = _scale;
    state.atlas = _atlas;
    // The order is required, and the first step that fails stops the rest.
    if (!readBones(state, document) || !readSlots(state, document) || !readSkins(state, document) ||
        !readAnimations(state, document)) {
        return false;
    }
    // Files loaded again for every enemy would repeat these; once is enough.
    static std::set<std::string> warnedFiles;
    // The name is recorded only when there is something to report, because the insert comes second
    // in the test. Later reads under the same name stay quiet.
    if ((state.sawBezier || state.sawNumberOutOfRange || !state.skippedKinds.empty()) &&
        warnedFiles.insert(_name).second) {
        if (state.sawBezier) {
            STAGE_LOG_WARN("skeleton \"%s\": bezier curves are played as straight lines", state.file);
        }
        if (state.sawNumberOutOfRange) {
            STAGE_LOG_WARN("skeleton \"%s\": numbers beyond %.0f and key times outside 0 to %.0f s are "
                           "replaced by their defaults", state.file, kMaxMagnitude, kMaxKeyTime);
        }
        for (const std::string& kind : state.skippedKinds) {
            STAGE_LOG_WARN("skeleton \"%s\": \"%s\" is not supported and is skipped", state.file, kind.c_str());
        }
    }

    // Nothing below can reject the file any more. The skin list replaces the one the SkeletonData
    // constructor made, and it starts with a default skin as well.
    data._name = _name;
    data._bones = std::move(state.bones);
    data._slots = std::move(state.slots);
    data._boneIndex = std::move(state.boneIndex);
    data._slotIndex = std::move(state.slotIndex);
    data._skins = std::move(state.skins);
    data._attachments = std::move(state.attachments);
    data._animations = std::move(state.animations);
    return true;
}

} // namespace stage
