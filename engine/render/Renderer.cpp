/*
 * Collects a frame's drawing as commands and plays them on the back end in as few draw calls as
 * order allows. The add calls convert vertices to pixels at once and store the command in the
 * innermost open clip group, so setViewport() has to come before them. render() plays group 0,
 * descending into clip groups as it meets their commands, and then empties the queue. Within a
 * group, commands run by global z, and neighbours with the same texture and blend mode share a
 * batch.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture2D.h"

namespace stage {

namespace {

// Batches stop short of what 16-bit indices can address.
constexpr std::size_t MAX_BATCH_VERTICES = 65535;

// Only GEOMETRY can be merged; the other two kinds force the gathered batch out first.
enum class CommandKind : uint8_t { GEOMETRY, CUSTOM, CLIP_GROUP };

// Refers to vertices, indices, callbacks and groups by position, not by pointer, because the
// vectors holding them may move as they grow. That also makes it cheap to copy and sort.
struct Command {
    float globalZ = 0.f;
    CommandKind kind = CommandKind::GEOMETRY;
    BlendMode blend = BlendMode::ALPHA;
    Texture2D* texture = nullptr;
    // GEOMETRY: a range of the frame's vertices, and of its indices (which
    // count from the first vertex); no indices means plain triangles.
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // A quad keeps no indices of its own: its two triangles are known.
    bool quad = false;
    // CUSTOM: the callback; CLIP_GROUP: the group.
    uint32_t payload = 0;
};

// Keeps its rectangle in world units until it is played. Its commands are sorted among themselves
// only, so a high z inside a group cannot lift anything above what follows the group outside.
struct ClipGroup {
    Rect worldRect;
    std::vector<Command> commands;
};

// Corners run in a zigzag: triangles 0-1-2 and 2-1-3 share the edge between corners 1 and 2.
const uint16_t QUAD_INDICES[6] = {0, 1, 2, 2, 1, 3};

} // namespace

struct Renderer::Impl {
    float scaleX = 1.f;
    float scaleY = 1.f;
    // Zero or less means that the back end's height is used.
    float frameHeight = 0.f;

    // The frame's geometry. Only the first vertexUsed / indexUsed entries are
    // this frame's; the storage is kept between frames so that queuing a
    // command never fills memory it is about to overwrite.
    std::vector<PixelVertex> vertices;
    std::size_t vertexUsed = 0;
    std::vector<uint16_t> indices;
    std::size_t indexUsed = 0;
    std::vector<std::function<void(Renderer&)>> customs;
    // Group 0 is the whole frame, unclipped.
    std::vector<ClipGroup> groups{ClipGroup()};
    // A stack of group numbers whose last entry receives new commands; the bottom entry 0 is never
    // popped.
    std::vector<uint32_t> openGroups{0};
    std::size_t commandCount = 0;
    // Textures stay alive until the frame that draws them is played.
    std::vector<Texture2D*> heldTextures;

    // The batch being gathered while the frame is played.
    Texture2D* batchTexture = nullptr;
    BlendMode batchBlend = BlendMode::ALPHA;
    std::vector<PixelVertex> batchVertices;
    std::vector<uint16_t> batchIndices;
    std::vector<PixelVertex> immediateVertices;

    // Set while render() plays the frame.
    Renderer* renderer = nullptr;
    RenderBackend* backend = nullptr;
    // Points at the renderer's own counter, which drawTrianglesNow() raises as well.
    std::size_t* drawCalls = nullptr;

    // Plays one group's commands in global-z order, merging neighbours that
    // share a texture and a blend mode into one draw call.
    void play(uint32_t groupIndex, const Rect* clip);
    void append(const Command& command);
    void flush();

    float effectiveFrameHeight(const RenderBackend* backend) const
    {
        if (frameHeight > 0.f) return frameHeight;
        return backend ? static_cast<float>(backend->getHeight()) : 0.f;
    }

    // Scales and flips y: with a scale of 2 and a height of 1920, y = 100 becomes 1920 - 200 =
    // 1720.
    PixelVertex toPixels(const Vertex& v, float height) const
    {
        return {v.position.x * scaleX, height - v.position.y * scaleY, v.color, v.texCoord.x, v.texCoord.y};
    }

    Rect toPixels(const Rect& world, float height) const
    {
        float x0 = world.getMinX() * scaleX;
        float x1 = world.getMaxX() * scaleX;
        // The flip swaps the edges, so the world's highest y gives the top pixel row.
        float y0 = height - world.getMaxY() * scaleY;
        float y1 = height - world.getMinY() * scaleY;
        return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    }

    void push(Command command)
    {
        groups[openGroups.back()].commands.push_back(command);
        ++commandCount;
    }

    // The returned pointer holds only until the next call, since growing may move the storage;
    // callers fill it right away. Growing to at least double the size keeps reallocations rare.
    PixelVertex* takeVertices(std::size_t count)
    {
        if (vertexUsed + count > vertices.size()) {
            vertices.resize(std::max(vertexUsed + count, vertices.size() * 2));
        }
        PixelVertex* out = vertices.data() + vertexUsed;
        vertexUsed += count;
        return out;
    }

    uint16_t* takeIndices(std::size_t count)
    {
        if (indexUsed + count > indices.size()) indices.resize(std::max(indexUsed + count, indices.size() * 2));
        uint16_t* out = indices.data() + indexUsed;
        indexUsed += count;
        return out;
    }

    // A box that merely touches an edge from outside counts as off. Without a target nothing is
    // dropped. The test is against the whole frame, not the open clip.
    bool offFrame(const RenderBackend* target, float x0, float y0, float x1, float y1) const
    {
        return target && (x1 <= 0.f || y1 <= 0.f || x0 >= static_cast<float>(target->getWidth()) ||
                          y0 >= static_cast<float>(target->getHeight()));
    }

    void hold(Texture2D* texture)
    {
        // Runs of commands share a texture (a sheet, a font page); one hold a run is enough.
        if (!texture || (!heldTextures.empty() && heldTextures.back() == texture)) return;
        // One retain for each list entry: a run order of A, B, A holds A twice, and the two
        // releases later balance it.
        texture->retain();
        heldTextures.push_back(texture);
    }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

Renderer::~Renderer()
{
    // Covers commands that were queued but never rendered.
    for (Texture2D* texture : _impl->heldTextures) texture->release();
}

// Affects geometry queued from now on; vertices already queued keep the old scale, while clip
// rectangles are converted when played and so use the latest one.
void Renderer::setViewport(float scaleX, float scaleY, float frameHeightPixels)
{
    _impl->scaleX = scaleX;
    _impl->scaleY = scaleY;
    _impl->frameHeight = frameHeightPixels;
}

void Renderer::addQuad(float globalZ, Texture2D* texture, const Vertex quad[4], BlendMode blend)
{
    // Sprites queue one of these each, so quads skip the general path: no
    // index list to copy or check, four corners converted straight in place.
    if (!quad) return;
    Impl& impl = *_impl;
    const float height = impl.effectiveFrameHeight(_backend);
    PixelVertex corners[4];
    for (int i = 0; i < 4; ++i) corners[i] = impl.toPixels(quad[i], height);
    const float x0 = std::min(std::min(corners[0].x, corners[1].x), std::min(corners[2].x, corners[3].x));
    const float x1 = std::max(std::max(corners[0].x, corners[1].x), std::max(corners[2].x, corners[3].x));
    const float y0 = std::min(std::min(corners[0].y, corners[1].y), std::min(corners[2].y, corners[3].y));
    const float y1 = std::max(std::max(corners[0].y, corners[1].y), std::max(corners[2].y, corners[3].y));
    // Tested before any storage is taken, so a dropped quad leaves nothing to undo.
    if (impl.offFrame(_backend, x0, y0, x1, y1)) return;
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::GEOMETRY;
    command.blend = blend;
    command.texture = texture;
    // Read before takeVertices() advances the counter.
    command.firstVertex = static_cast<uint32_t>(impl.vertexUsed);
    command.vertexCount = 4;
    command.quad = true;
    PixelVertex* out = impl.takeVertices(4);
    for (int i = 0; i < 4; ++i) out[i] = corners[i];
    impl.hold(texture);
    impl.push(command);
}

void Renderer::addTriangles(float globalZ, Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                            const uint16_t* indices, std::size_t indexCount, BlendMode blend)
{
    if (!vertices || vertexCount == 0) return;
    // A null index list means plain triangles, but a list with no entries draws nothing.
    if (indices && indexCount == 0) return;
    // append() never splits a command, so one that exceeds a batch by itself could not be drawn.
    if (vertexCount > MAX_BATCH_VERTICES) {
        STAGE_LOG_WARN("renderer: %zu vertices in one command is over the %zu limit; dropped", vertexCount,
                       MAX_BATCH_VERTICES);
        return;
    }
    Impl& impl = *_impl;
    float height = impl.effectiveFrameHeight(_backend);
    const std::size_t firstVertex = impl.vertexUsed;
    PixelVertex* out = impl.takeVertices(vertexCount);
    float x0 = 0.f, x1 = 0.f, y0 = 0.f, y1 = 0.f;
    for (std::size_t i = 0; i < vertexCount; ++i) {
        out[i] = impl.toPixels(vertices[i], height);
        if (i == 0) {
            x0 = x1 = out[0].x;
            y0 = y1 = out[0].y;
        } else {
            x0 = std::min(x0, out[i].x);
            x1 = std::max(x1, out[i].x);
            y0 = std::min(y0, out[i].y);
            y1 = std::max(y1, out[i].y);
        }
    }
    // Whatever lies wholly off the frame is dropped here (maps hold far more
    // than one screen).
    if (impl.offFrame(_backend, x0, y0, x1, y1)) {
        // Hands the vertices back. This works because nothing else has been taken since, and no
        // command refers to them yet.
        impl.vertexUsed = firstVertex;
        return;
    }
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::GEOMETRY;
    command.blend = blend;
    command.texture = texture;
    command.firstVertex = static_cast<uint32_t>(firstVertex);
    command.vertexCount = static_cast<uint32_t>(vertexCount);
    if (indices) {
        command.firstIndex = static_cast<uint32_t>(impl.indexUsed);
        command.indexCount = static_cast<uint32_t>(indexCount);
        uint16_t* outIndex = impl.takeIndices(indexCount);
        for (std::size_t i = 0; i < indexCount; ++i) {
            // An index past the vertices would read another command's data.
            outIndex[i] = indices[i] < vertexCount ? indices[i] : 0;
        }
    }
    impl.hold(texture);
    impl.push(command);
}

void Renderer::addCustom(float globalZ, std::function<void(Renderer&)> draw)
{
    if (!draw) return;
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::CUSTOM;
    // The callback's place in the list, so it has to be read before the push_back.
    command.payload = static_cast<uint32_t>(_impl->customs.size());
    _impl->customs.push_back(std::move(draw));
    _impl->push(command);
}

void Renderer::pushClip(float globalZ, const Rect& worldRect)
{
    Impl& impl = *_impl;
    Command command;
    command.globalZ = globalZ;
    command.kind = CommandKind::CLIP_GROUP;
    command.payload = static_cast<uint32_t>(impl.groups.size());
    // Queued before the new group is opened, so the command lands in the parent. In the other
    // order the group would contain itself and play() would recurse without end.
    impl.push(command);
    ClipGroup group;
    group.worldRect = worldRect;
    impl.groups.push_back(std::move(group));
    impl.openGroups.push_back(command.payload);
}

void Renderer::popClip()
{
    if (_impl->openGroups.size() <= 1) {
        STAGE_LOG_WARN("renderer: popClip without a matching pushClip");
        return;
    }
    _impl->openGroups.pop_back();
}

// Draws at once, bypassing queue and batch. It suits addCustom() callbacks, since play() flushes
// before calling one and so earlier geometry is already below.
void Renderer::drawTrianglesNow(Texture2D* texture, const Vertex* vertices, std::size_t vertexCount,
                                const uint16_t* indices, std::size_t indexCount, BlendMode blend)
{
    if (!_backend || !vertices || vertexCount == 0) return;
    Impl& impl = *_impl;
    float height = impl.effectiveFrameHeight(_backend);
    impl.immediateVertices.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) impl.immediateVertices[i] = impl.toPixels(vertices[i], height);
    if (indices) {
        for (std::size_t i = 0; i < indexCount; ++i) {
            // One bad index drops the whole call, whereas addTriangles() replaces such an index
            // with 0.
            if (indices[i] >= vertexCount) {
                STAGE_LOG_WARN("renderer: index %u past %zu vertices; triangles dropped", indices[i], vertexCount);
                return;
            }
        }
    }
    _backend->drawTriangles(texture, impl.immediateVertices.data(), vertexCount, indices, indexCount, blend);
    ++_lastDrawCalls;
}

// Counts commands in all groups since the last render(), callbacks and clip groups included, but
// not geometry dropped as off the frame.
std::size_t Renderer::getQueuedCommandCount() const
{
    return _impl->commandCount;
}

// Does nothing on an empty batch, so callers may flush freely. Clearing keeps the capacity for the
// next batch.
void Renderer::Impl::flush()
{
    if (batchVertices.empty()) return;
    backend->drawTriangles(batchTexture, batchVertices.data(), batchVertices.size(),
                           batchIndices.data(), batchIndices.size(), batchBlend);
    ++*drawCalls;
    batchVertices.clear();
    batchIndices.clear();
}

void Renderer::Impl::append(const Command& command)
{
    // The size check keeps every index within 16 bits: 65000 gathered vertices plus a command of
    // 600 would pass 65535, so the batch is sent first.
    bool compatible = !batchVertices.empty() && batchTexture == command.texture &&
                      batchBlend == command.blend &&
                      batchVertices.size() + command.vertexCount <= MAX_BATCH_VERTICES;
    if (!compatible) {
        flush();
        batchTexture = command.texture;
        batchBlend = command.blend;
    }
    // Indices count from the command's first vertex and are shifted to its place in the batch.
    // With 8 vertices gathered, a quad adds 8, 9, 10, 10, 9, 11.
    auto base = static_cast<uint16_t>(batchVertices.size());
    const PixelVertex* first = vertices.data() + command.firstVertex;
    batchVertices.insert(batchVertices.end(), first, first + command.vertexCount);
    if (command.quad) {
        for (uint16_t index : QUAD_INDICES) batchIndices.push_back(static_cast<uint16_t>(base + index));
    } else if (command.indexCount > 0) {
        const uint16_t* source = indices.data() + command.firstIndex;
        for (uint32_t i = 0; i < command.indexCount; ++i) {
            batchIndices.push_back(static_cast<uint16_t>(base + source[i]));
        }
    } else {
        // Leftover vertices that make no full triangle get no index: 7 vertices give 6 indices.
        uint32_t whole = command.vertexCount - command.vertexCount % 3;
        for (uint32_t i = 0; i < whole; ++i) batchIndices.push_back(static_cast<uint16_t>(base + i));
    }
}

// Calls itself for nested groups, with `clip` as the pixel rectangle in force, or null for none.
// It leaves with the batch empty.
void Renderer::Impl::play(uint32_t groupIndex, const Rect* clip)
{
    // Sorting a copy keeps the group intact while callbacks run.
    std::vector<Command> commands = groups[groupIndex].commands;
    // Stable, so commands with equal z keep the order in which they were queued.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
    float height = effectiveFrameHeight(backend);
    for (const Command& command : commands) {
        switch (command.kind) {
        case CommandKind::GEOMETRY:
            append(command);
            break;
        case CommandKind::CUSTOM:
            // Puts earlier geometry on the back end first, so that the callback's drawing lands on
            // top of it.
            flush();
        {
            // Moved out first: a callback may queue more commands and so grow the list.
            std::function<void(Renderer&)> draw = std::move(customs[command.payload]);
            // Whatever the callback queues is not played in this frame, because the copy being
            // played was taken earlier; it has to use drawTrianglesNow() to show something.
            draw(*renderer);
        }
            break;
        case CommandKind::CLIP_GROUP: {
            // Earlier geometry must go out under the old clip, before setClip() changes it.
            flush();
            Rect inner = toPixels(groups[command.payload].worldRect, height);
            if (clip) {
                float x0 = std::max(inner.getMinX(), clip->getMinX());
                float y0 = std::max(inner.getMinY(), clip->getMinY());
                float x1 = std::min(inner.getMaxX(), clip->getMaxX());
                float y1 = std::min(inner.getMaxY(), clip->getMaxY());
                // Nested clips intersect: x from 0 to 100 inside x from 80 to 300 leaves 80 to
                // 100, a width of 20. Rectangles that do not meet would give a negative size,
                // which becomes 0.
                inner = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
            }
            // Nothing inside an empty clip can show.
            if (inner.size.width <= 0.f || inner.size.height <= 0.f) break;
            backend->setClip(&inner);
            play(command.payload, &inner);
            flush();
            // Restores the parent's clip, or removes clipping when the parent is group 0.
            backend->setClip(clip);
            break;
        }
        }
    }
    flush();
}

void Renderer::render(const Color4B& clear)
{
    Impl& impl = *_impl;
    if (impl.openGroups.size() > 1) {
        STAGE_LOG_WARN("renderer: %zu clip groups left open at the end of the frame", impl.openGroups.size() - 1);
        // Groups left open are still played, as their commands already sit in their parents; only
        // the stack is cut back.
        impl.openGroups.resize(1);
    }
    _lastDrawCalls = 0;
    // Without a back end nothing is drawn, but the queue below is emptied all the same, so it
    // cannot grow from frame to frame.
    if (_backend) {
        _backend->beginFrame(clear);
        impl.renderer = this;
        impl.backend = _backend;
        impl.drawCalls = &_lastDrawCalls;
        impl.play(0, nullptr);
        _backend->endFrame();
    }
    // Resetting the counters is enough; the old entries are overwritten by the next frame.
    impl.vertexUsed = 0;
    impl.indexUsed = 0;
    impl.customs.clear();
    // Drops the clip groups but keeps group 0, which the rest of the code takes for granted.
    impl.groups.resize(1);
    impl.groups[0].commands.clear();
    impl.commandCount = 0;
    impl.batchTexture = nullptr;
    // Released only after endFrame(), since commands and batches hold plain pointers to these
    // textures.
    for (Texture2D* texture : impl.heldTextures) texture->release();
    impl.heldTextures.clear();
}

} // namespace stage
