#pragma once
// What a run reports to its host: named sections of the state file that game
// code registers (each a JSON text produced at exit), and the per-frame trace
// fields of the running scene (in a level: the hero and the map layer).
#include <cstdint>
#include <functional>
#include <string>

namespace stage {

class Node;

// The trace fields a scene reports for one frame: the hero's position in map
// points, its status number and the map layer's position.
struct TraceFields {
    double x = 0.0;
    double y = 0.0;
    int status = 0;
    double mapX = 0.0;
    double mapY = 0.0;
};

class RunReport {
public:
    using SectionProvider = std::function<std::string()>;
    using TraceProvider = std::function<bool(TraceFields&)>;

    // `jsonValue` returns the JSON text stored under `key` in the state file.
    // Setting a key again replaces its provider.
    static void setSection(const std::string& key, SectionProvider jsonValue);
    static void removeSection(const std::string& key);
    static bool hasSection(const std::string& key);
    // Forgets every section and the trace provider.
    static void clear();

    // The provider fills the fields and returns true while it has something
    // to report; null removes it.
    static void setTraceProvider(TraceProvider provider);

    // The class name of a node, demangled and without namespaces ("" for null).
    static std::string getClassName(const Node* node);
    // The class of the running scene's main layer: its first child in draw
    // order, or the scene itself when it has none or is a transition; "" for
    // no scene.
    static std::string getMainLayerClassName(const Node* scene);

    // The trace file's first line, without a newline.
    static std::string getTraceHeader();
    // One trace line (no newline): frame, scene class, then the provider's
    // fields, or five empty fields when it has nothing to report.
    static std::string makeTraceLine(uint64_t frame, const std::string& sceneName);

    // The state file: one JSON object with `frame`, `scene` and every section,
    // keys in name order. A section whose text is not valid JSON is logged
    // and written as null; the keys `frame` and `scene` cannot be overridden.
    static std::string makeStateJson(uint64_t frame, const std::string& sceneName);

    // Numbers in trace lines: at most three decimals, no trailing zeros, so
    // equal runs give equal text.
    static std::string formatNumber(double value);
};

} // namespace stage
