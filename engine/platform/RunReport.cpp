/*
 * Keeps one process-wide set of callbacks and turns them into report text on demand. Game code
 * registers section providers and a trace provider; makeTraceLine and makeStateJson copy them out
 * of the registry under its mutex, release it, and only then call them. Node class names come from
 * run-time type information, cut down to the bare class name, and serve as the scene text a caller
 * can pass to those two methods. Trace numbers go through formatNumber so that equal values print
 * alike.
 */
#include "engine/platform/RunReport.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/core/JsonParser.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/TransitionScene.h"

namespace stage {

namespace {

// The mutex guards both other fields. The map is ordered by key, which gives the sections a stable
// order in the state file whatever order they were registered in.
struct Registry {
    std::mutex mutex;
    std::map<std::string, RunReport::SectionProvider> sections;
    RunReport::TraceProvider traceProvider;
};

Registry& registry()
{
    // Built on the first call, so code running during static initialisation can register too; the
    // language makes that first construction thread-safe.
    static Registry instance;
    return instance;
}

// "stage::Sprite" → "Sprite", "game::(anonymous namespace)::Foo" → "Foo";
// template arguments are kept whole.
std::string stripNamespaces(const std::string& name)
{
    // Depth counts open angle brackets and parentheses, and only a "::" at depth 0 moves the
    // start. "std::vector<stage::Node>" therefore becomes "vector<stage::Node>", not "Node>".
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}

} // namespace

void RunReport::setSection(const std::string& key, SectionProvider jsonValue)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A null provider acts as a removal, so the map never holds an empty function and
    // makeStateJson can call each entry without a test.
    if (!jsonValue) {
        r.sections.erase(key);
        return;
    }
    r.sections[key] = std::move(jsonValue);
}

void RunReport::removeSection(const std::string& key)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sections.erase(key);
}

bool RunReport::hasSection(const std::string& key)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.sections.count(key) != 0;
}

void RunReport::clear()
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.sections.clear();
    r.traceProvider = nullptr;
}

void RunReport::setTraceProvider(TraceProvider provider)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.traceProvider = std::move(provider);
}

std::string RunReport::getClassName(const Node* node)
{
    if (!node) return "";
    // Dereferencing the pointer makes typeid report the object's dynamic class rather than Node.
    const char* mangled = typeid(*node).name();
    int status = 0;
    // The demangler returns a buffer from malloc, which is why the deleter is std::free. When
    // demangling fails, the raw mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    return stripNamespaces(name);
}

std::string RunReport::getMainLayerClassName(const Node* scene)
{
    if (!scene) return "";
    // A transition draws the scenes it joins; the run is "in" the transition
    // until it hands over.
    if (dynamic_cast<const TransitionScene*>(scene)) return getClassName(scene);
    const auto& children = scene->getChildren();
    if (children.empty()) return getClassName(scene);
    return getClassName(children.at(0));
}

std::string RunReport::getTraceHeader()
{
    return "frame,scene,x,y,status,map_x,map_y";
}

std::string RunReport::makeTraceLine(uint64_t frame, const std::string& sceneName)
{
    // The provider is copied so that it runs with the mutex free; a provider that calls back into
    // RunReport would otherwise lock the same non-recursive mutex twice.
    TraceProvider provider;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        provider = r.traceProvider;
    }
    std::string line = std::to_string(frame) + "," + sceneName;
    TraceFields fields;
    // When the provider returns false, whatever it wrote into the fields is dropped.
    if (provider && provider(fields)) {
        line += "," + formatNumber(fields.x) + "," + formatNumber(fields.y) + "," + std::to_string(fields.status) +
                "," + formatNumber(fields.mapX) + "," + formatNumber(fields.mapY);
    } else {
        // Five commas keep the seven columns of the header: frame 12 in scene Level gives
        // "12,Level,,,,,".
        line += ",,,,,";
    }
    return line;
}

std::string RunReport::makeStateJson(uint64_t frame, const std::string& sceneName)
{
    // A snapshot: sections that a provider adds or removes during the loop below show up only in
    // the next call.
    std::vector<std::pair<std::string, SectionProvider>> sections;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        sections.assign(r.sections.begin(), r.sections.end());
    }

    rapidjson::Document state;
    state.SetObject();
    auto& alloc = state.GetAllocator();
    state.AddMember("frame", rapidjson::Value(static_cast<uint64_t>(frame)), alloc);
    state.AddMember("scene", rapidjson::Value(sceneName.c_str(), alloc), alloc);
    for (auto& [key, provider] : sections) {
        if (key == "frame" || key == "scene") {
            STAGE_LOG_WARN("RunReport: state section '%s' clashes with a built-in key; skipped", key.c_str());
            continue;
        }
        // Providers run outside the lock, so they may register or remove
        // sections themselves.
        std::string text = provider();
        // The section document shares the state's allocator, so its nodes live in the same memory
        // pool as the object being built.
        rapidjson::Document section(&alloc);
        std::string error;
        // A default-constructed value is JSON null, and it stays so when parsing fails.
        rapidjson::Value value;
        if (!JsonParser::parse(text, section, error)) {
            STAGE_LOG_ERROR("RunReport: state section '%s' is not valid JSON (%s); written as null", key.c_str(),
                            error.c_str());
        } else {
            value.CopyFrom(section, alloc);
        }
        state.AddMember(rapidjson::Value(key.c_str(), alloc), value, alloc);
    }

    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    state.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string RunReport::formatNumber(double value)
{
    // NaN and infinities become an empty field, which leaves the column count of a trace line
    // intact.
    if (!std::isfinite(value)) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    std::size_t dot = out.find('.');
    // Zeros go first, then a bare point: 2.5 prints as "2.500" and ends as "2.5", while 100 prints
    // as "100.000" and ends as "100". The zeros before the point are never reached.
    if (dot != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    // A small negative such as -0.0004 rounds to "-0.000" and is trimmed to "-0"; it must read the
    // same as zero.
    if (out == "-0") out = "0";
    return out;
}

} // namespace stage
