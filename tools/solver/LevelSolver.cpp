#include "LevelSolver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "MacroAction.h"
#include "NullBackend.h"
#include "desktop/InputScript.h"
#include "desktop/Launcher.h"
#include "desktop/Options.h"
#include "engine/platform/RunReport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/GameObjectTypes.h"
#include "game/SimpleMap.h"
#include "objects/enemies/LongXayDa.h"

extern char** environ;

namespace solver {

namespace {

namespace fs = std::filesystem;

// Set by SIGUSR1: the search ends as if out of time (and writes --partial).
volatile std::sig_atomic_t g_stopSearch = 0;

void requestStop(int)
{
    g_stopSearch = 1;
}

// Score weights: one boss hit point is worth crossing a long stretch of the
// level, and a heart lost costs more than any few cells of progress.
constexpr double BOSS_HIT_POINTS = 4000.0;
constexpr double BOSS_DIED_POINTS = 20000.0;
constexpr double HEART_LOST_POINTS = 600.0;
// While the boss lives, the way right counts up to this short of it (points),
// and near a resting boss each point from the top of its back costs this.
constexpr double BOSS_KEEP_OFF_PT = 160.0;
constexpr double BOSS_REACH_WEIGHT = 2.0;
// In a boss fight a heart lost costs more than a hit on the boss is worth:
// a hit bought with a charge taken head-on leaves too few hearts for the
// next, so the charges are to be dodged.
constexpr double BOSS_HEART_LOST_POINTS = 5000.0;
// While the boss charges, each point the hero is up (to this over its back)
// is worth this much.
constexpr double BOSS_CLEAR_PT = 24.0;
constexpr double BOSS_DODGE_WEIGHT = 12.0;
// Within this of the finish the score is the way to its cell alone.
constexpr double FINISH_NEAR_PT = 640.0;
constexpr double CELL_HALF_PT = 16.0;
// States this close (map points) with the same hearts, boss and keys are
// one state to the beam.
constexpr double SAME_STATE_PT = 3.0;
// Moves between checkpoints, and checkpoints kept.
constexpr int CHECKPOINT_MOVES = 12;
constexpr std::size_t CHECKPOINTS_KEPT = 10;
// Frames without a better score before the beam counts as stuck.
constexpr int STALL_FRAMES = 720;
// In a boss fight the score moves only when the boss is hit, once a charge.
constexpr int BOSS_STALL_FRAMES = 1500;
// Level frames the complete dialog may take to open after the finish.
constexpr int DIALOG_WAIT_FRAMES = 900;
// Frames the replay runs past the frame its dialog opened.
constexpr int DIALOG_MARGIN_FRAMES = 10;
// Seconds a move may take before its process counts as lost.
constexpr int MOVE_TIMEOUT_S = 120;
const char* const COMPLETE_DIALOG = "GameCompleteDialogv2";
const char* const TUTORIAL_DIALOG = "TutorialDialog";
// Tutorial cards closed one after another at most, after one move.
constexpr int MAX_TAPS_A_MOVE = 4;

// What a state of the search looks like from outside, read from the same
// state report pocko writes at exit.
struct Features {
    double x = 0.0;
    double y = 0.0;
    int status = 0;
    int hearts = 0;
    int heartsLost = 0;
    int deaths = 0;
    int kem = 0;
    int stars = 0;
    int bossHp = -1;
    // The boss's feet and the top of its hit box (map points), and whether a
    // stomp or an ice cream would hurt it now (it rests after a charge).
    double bossX = 0.0;
    double bossY = 0.0;
    double bossTop = 0.0;
    bool bossVulnerable = false;
    bool bossCharging = false;
    // The boss's kill is counted (it leaves the map at once; the level marks
    // it died, and opens the finish, a second later).
    bool bossKilled = false;
    bool bossDied = false;
    bool finished = false;
    bool died = false;
    bool completeDialog = false;
    bool otherDialog = false;
    // A tutorial card waits to be closed by its button (centre in design points).
    bool tutorial = false;
    double closeX = 0.0;
    double closeY = 0.0;
    int levelFrame = 0;
    // The finish cell's centre.
    double finishX = 0.0;
    double finishY = 0.0;
};

// A tap on a tutorial card's close button, at a level frame.
struct Tap {
    int frame = 0;
    double x = 0.0;
    double y = 0.0;
};

// The level's map layer under `node`, or null.
SimpleMap* findMap(stage::Node* node)
{
    if (!node) return nullptr;
    if (auto* map = dynamic_cast<SimpleMap*>(node)) return map;
    for (stage::Node* child : node->getChildren())
        if (SimpleMap* map = findMap(child)) return map;
    return nullptr;
}

void readBoss(Features& f)
{
    SimpleMap* map = findMap(stage::Director::getInstance()->getRunningScene());
    LongXayDa* boss = map ? map->findBoss() : nullptr;
    if (!boss || boss->getIsDeath()) return;
    const stage::Rect box = boss->getBoundingBox();
    f.bossX = boss->getPositionX();
    f.bossY = boss->getPositionY();
    f.bossTop = box.getMaxY();
    f.bossVulnerable = boss->getIsVulnerable();
    f.bossCharging = boss->getIsBusy() && !boss->getIsResting();
}

bool isDead(const Features& f)
{
    return f.died || f.deaths > 0 || f.hearts <= 0 || f.otherDialog || f.tutorial;
}

Features readFeatures(const pocko::Launcher& launcher, int startFrames)
{
    Features f;
    stage::Director* director = stage::Director::getInstance();
    const std::string scene = stage::RunReport::getMainLayerClassName(director->getRunningScene());
    const std::string json = stage::RunReport::makeStateJson(launcher.getLastFrame(), scene);
    f.levelFrame = static_cast<int>(launcher.getLastFrame()) - startFrames;
    rapidjson::Document state;
    state.Parse(json.c_str());
    if (!state.IsObject() || !state.HasMember("hero") || !state["hero"].IsObject() || !state.HasMember("level") ||
        !state["level"].IsObject()) {
        // Out of the level: nothing a replay wants.
        f.died = true;
        return f;
    }
    const rapidjson::Value& hero = state["hero"];
    f.x = hero["x"].GetDouble();
    f.y = hero["y"].GetDouble();
    f.status = hero["status"].GetInt();
    f.hearts = hero["hearts"].GetInt();
    f.heartsLost = hero["hearts_lost"].GetInt();
    const rapidjson::Value& level = state["level"];
    if (level["ended"].IsString()) {
        const std::string ended = level["ended"].GetString();
        f.finished = ended == "finished";
        f.died = ended != "finished";
    }
    f.bossDied = level["boss_died"].GetBool();
    if (level["complete"].IsArray() && level["complete"].Size() == 2) {
        f.finishX = level["complete"][0].GetDouble();
        f.finishY = level["complete"][1].GetDouble();
    }
    if (level["boss"].IsObject()) {
        f.bossHp = level["boss"]["hp"].GetInt();
        readBoss(f);
    }
    if (state.HasMember("score") && state["score"].IsObject()) {
        const rapidjson::Value& score = state["score"];
        f.deaths = score["deaths"].GetInt();
        f.kem = score["kem"].GetInt();
        f.stars = score["stars"].GetInt();
        if (score.HasMember("kills_by_kind") && score["kills_by_kind"].IsObject()) {
            for (const auto& kind : score["kills_by_kind"].GetObject()) {
                const int type = std::atoi(kind.name.GetString());
                if (isBossType(type) && kind.value.IsInt() && kind.value.GetInt() > 0)
                    f.bossKilled = true;
            }
        }
    }
    if (state.HasMember("dialogs") && state["dialogs"].IsArray()) {
        for (const rapidjson::Value& dialog : state["dialogs"].GetArray()) {
            if (!dialog.IsString()) continue;
            if (std::strcmp(dialog.GetString(), COMPLETE_DIALOG) == 0) f.completeDialog = true;
            else if (std::strcmp(dialog.GetString(), TUTORIAL_DIALOG) == 0) f.tutorial = true;
            else f.otherDialog = true;
        }
    }
    if (f.tutorial && state.HasMember("ui") && state["ui"].IsArray()) {
        // The topmost item whose picture is a close button.
        for (const rapidjson::Value& item : state["ui"].GetArray()) {
            if (!item.IsObject() || !item["name"].IsString() || !item["rect"].IsArray()) continue;
            if (std::strstr(item["name"].GetString(), "close") == nullptr) continue;
            const rapidjson::Value& rect = item["rect"];
            f.closeX = rect[0].GetDouble() + rect[2].GetDouble() / 2.0;
            f.closeY = rect[1].GetDouble() + rect[3].GetDouble() / 2.0;
            break;
        }
    }
    return f;
}

std::string formatFeatures(const Features& f)
{
    char line[500];
    std::snprintf(line, sizeof line, "%.3f %.3f %d %d %d %d %d %d %d %d %d %d %d %d %d %.3f %.3f %.3f %.3f %.3f %d %d %d", f.x,
                  f.y, f.status, f.hearts, f.heartsLost, f.deaths, f.kem, f.stars, f.bossHp, f.bossDied ? 1 : 0,
                  f.finished ? 1 : 0, f.died ? 1 : 0, f.completeDialog ? 1 : 0, f.otherDialog ? 1 : 0, f.levelFrame,
                  f.finishX, f.finishY, f.bossX, f.bossY, f.bossTop, f.bossVulnerable ? 1 : 0, f.bossCharging ? 1 : 0,
                  f.bossKilled ? 1 : 0);
    return line;
}

bool parseFeatures(std::istringstream& in, Features& f)
{
    int bossDied = 0, finished = 0, died = 0, complete = 0, other = 0, vulnerable = 0, charging = 0, killed = 0;
    in >> f.x >> f.y >> f.status >> f.hearts >> f.heartsLost >> f.deaths >> f.kem >> f.stars >> f.bossHp >> bossDied >>
        finished >> died >> complete >> other >> f.levelFrame >> f.finishX >> f.finishY >> f.bossX >> f.bossY >>
        f.bossTop >> vulnerable >> charging >> killed;
    f.bossKilled = killed != 0;
    f.bossVulnerable = vulnerable != 0;
    f.bossCharging = charging != 0;
    f.bossDied = bossDied != 0;
    f.finished = finished != 0;
    f.died = died != 0;
    f.completeDialog = complete != 0;
    f.otherDialog = other != 0;
    return !in.fail();
}

pocko::LogicalKey keyOf(const char* name)
{
    if (std::strcmp(name, "left") == 0) return pocko::LogicalKey::LEFT;
    if (std::strcmp(name, "right") == 0) return pocko::LogicalKey::RIGHT;
    if (std::strcmp(name, "jump") == 0) return pocko::LogicalKey::JUMP;
    return pocko::LogicalKey::FIRE;
}

// ------------------------------------------------------------ the channel

std::string socketName()
{
    return "pocko-level-solver-" + std::to_string(getpid());
}

sockaddr_un socketAddress(const std::string& name, socklen_t& length)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // An abstract name: nothing on disk to clean up after a crash.
    std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof(address.sun_path) - 2));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}

bool writeLine(int fd, const std::string& line)
{
    std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One line (without its newline); false at the end of the stream.
bool readLine(int fd, std::string& line)
{
    line.clear();
    char c = 0;
    for (;;) {
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        line += c;
    }
}

// ------------------------------------------------------------ a state's process

struct NodeContext {
    pocko::Launcher* launcher = nullptr;
    std::string socket;
    int startFrames = 0;
    int stepFrames = 8;
    HeldKeys held;
};

void runFrames(pocko::Launcher& launcher, int frames, const std::vector<KeyEvent>& events)
{
    for (int i = 0; i < frames; ++i) {
        std::vector<pocko::InputEvent> now;
        for (const KeyEvent& event : events) {
            if (event.offset != i) continue;
            pocko::InputEvent input;
            input.kind = event.press ? pocko::InputKind::PRESS : pocko::InputKind::RELEASE;
            input.key = keyOf(event.key);
            now.push_back(input);
        }
        if (!launcher.stepFrame(now)) return;
    }
}

// Closes the tutorial cards open after a move with a tap on their button,
// as a player would: " T frame x y" for each tap, for the report.
std::string closeTutorials(pocko::Launcher& launcher, int startFrames)
{
    std::string taps;
    for (int tap = 0; tap < MAX_TAPS_A_MOVE; ++tap) {
        const Features f = readFeatures(launcher, startFrames);
        if (!f.tutorial || f.closeX <= 0.0) break;
        pocko::InputEvent touch;
        touch.kind = pocko::InputKind::TOUCH;
        touch.touchId = 1;
        touch.x = static_cast<float>(f.closeX);
        touch.y = static_cast<float>(f.closeY);
        touch.phase = stage::TouchPhase::BEGAN;
        char text[96];
        std::snprintf(text, sizeof text, " T %d %g %g", f.levelFrame + 1, f.closeX, f.closeY);
        taps += text;
        launcher.stepFrame({touch});
        touch.phase = stage::TouchPhase::ENDED;
        launcher.stepFrame({touch});
        // The card's closing takes a moment.
        for (int i = 0; i < 30 && readFeatures(launcher, startFrames).tutorial; ++i) launcher.stepFrame();
    }
    return taps;
}

int connectToSolver(const std::string& name)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) _exit(3);
    socklen_t length = 0;
    sockaddr_un address = socketAddress(name, length);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) _exit(3);
    return fd;
}

// A state's process: it waits for orders from the solver. "E id code" forks a
// copy that plays the move and reports as state `id`; "W id" forks a copy
// that runs on until the complete dialog opens; "Q" (or a closed channel)
// ends it. It never returns.
[[noreturn]] void serveState(NodeContext& context, int id)
{
    int fd = connectToSolver(context.socket);
    writeLine(fd, "R " + std::to_string(id) + " " + std::to_string(getpid()) + " " +
                      formatFeatures(readFeatures(*context.launcher, context.startFrames)));
    std::string line;
    while (readLine(fd, line)) {
        std::istringstream in(line);
        char order = 0;
        in >> order;
        if (order == 'Q') break;
        int child = 0;
        in >> child;
        std::string taps;
        pid_t pid = fork();
        if (pid < 0) continue;
        if (pid > 0) continue;
        // The copy.
        ::close(fd);
        if (order == 'E') {
            int code = 0;
            in >> code;
            std::vector<KeyEvent> events = getMoveEvents(MacroAction::fromCode(code), context.held);
            runFrames(*context.launcher, context.stepFrames, events);
            taps = closeTutorials(*context.launcher, context.startFrames);
        } else {
            for (int waited = 0; waited < DIALOG_WAIT_FRAMES; ++waited) {
                if (readFeatures(*context.launcher, context.startFrames).completeDialog) break;
                runFrames(*context.launcher, 1, {});
            }
        }
        fd = connectToSolver(context.socket);
        writeLine(fd, "R " + std::to_string(child) + " " + std::to_string(getpid()) + " " +
                          formatFeatures(readFeatures(*context.launcher, context.startFrames)) + taps);
    }
    _exit(0);
}

// ------------------------------------------------------------ the search

struct State {
    int id = 0;
    int parent = -1;
    int action = -1;
    int depth = 0;
    Features features;
    pid_t pid = 0;
    int fd = -1;
    HeldKeys held;
    std::vector<Tap> taps;
};

class Search {
public:
    Search(const SolverSettings& settings, SolverResult& result) : _settings(settings), _result(result) {}
    ~Search();

    bool listen();
    // Waits for the report of one state; false when none came in time.
    bool collect(State*& reported);
    // Plays the moves of `orders` (parent id, action code) from their parents
    // and collects them all; the new states in order (dead copies included).
    std::vector<State*> expand(const std::vector<std::pair<int, int>>& orders);
    State* waitForDialog(State* finished);
    void release(State* state);
    void releaseAll()
    {
        for (auto& entry : states) release(entry.second.get());
    }
    double score(const Features& f) const;
    std::tuple<long, long, int, int, int, bool> sameStateKey(const State& state) const;
    bool run();
    std::vector<const State*> getPath(const State* state) const;

    std::map<int, std::unique_ptr<State>> states;
    int listenFd = -1;
    std::string name;
    int bossMaxHp = 0;
    State* winner = nullptr;
    // The best-scored state so far (its moves are the partial replay).
    State* bestState = nullptr;

private:
    const SolverSettings& _settings;
    SolverResult& _result;
    int _nextId = 1;
};

Search::~Search()
{
    releaseAll();
    if (listenFd >= 0) ::close(listenFd);
}

bool Search::listen()
{
    name = socketName();
    listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0) return false;
    socklen_t length = 0;
    sockaddr_un address = socketAddress(name, length);
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0) return false;
    return ::listen(listenFd, 256) == 0;
}

bool Search::collect(State*& reported)
{
    reported = nullptr;
    pollfd wait {listenFd, POLLIN, 0};
    int ready = ::poll(&wait, 1, MOVE_TIMEOUT_S * 1000);
    if (ready <= 0) return false;
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return false;
    std::string line;
    if (!readLine(fd, line)) {
        ::close(fd);
        return true;
    }
    std::istringstream in(line);
    char tag = 0;
    int id = 0;
    pid_t pid = 0;
    in >> tag >> id >> pid;
    auto found = states.find(id);
    Features f;
    if (tag != 'R' || found == states.end() || !parseFeatures(in, f)) {
        ::close(fd);
        return true;
    }
    State* state = found->second.get();
    std::string tag2;
    while (in >> tag2) {
        Tap tap;
        if (tag2 != "T" || !(in >> tap.frame >> tap.x >> tap.y)) break;
        state->taps.push_back(tap);
    }
    state->pid = pid;
    state->fd = fd;
    state->features = f;
    reported = state;
    return true;
}

std::vector<State*> Search::expand(const std::vector<std::pair<int, int>>& orders)
{
    std::vector<State*> made;
    std::size_t sent = 0;
    std::size_t received = 0;
    std::set<int> waiting;
    while (received < orders.size()) {
        while (sent < orders.size() && waiting.size() < static_cast<std::size_t>(_settings.parallel)) {
            const auto [parentId, code] = orders[sent++];
            State* parent = states.at(parentId).get();
            auto state = std::make_unique<State>();
            state->id = _nextId++;
            state->parent = parentId;
            state->action = code;
            state->depth = parent->depth + 1;
            state->held = parent->held;
            getMoveEvents(MacroAction::fromCode(code), state->held);
            const int id = state->id;
            made.push_back(state.get());
            states[id] = std::move(state);
            ++_result.nodesExpanded;
            if (parent->fd < 0 || !writeLine(parent->fd, "E " + std::to_string(id) + " " + std::to_string(code))) {
                states[id]->features.died = true;
                ++received;
                continue;
            }
            waiting.insert(id);
        }
        if (waiting.empty()) continue;
        State* reported = nullptr;
        if (!collect(reported)) {
            // The missing copies are lost (crashed or hung): dead ends.
            for (int id : waiting) states[id]->features.died = true;
            received += waiting.size();
            waiting.clear();
            continue;
        }
        if (reported && waiting.erase(reported->id)) ++received;
    }
    return made;
}

State* Search::waitForDialog(State* finished)
{
    auto state = std::make_unique<State>();
    state->id = _nextId++;
    state->parent = finished->id;
    state->depth = finished->depth;
    State* made = state.get();
    states[made->id] = std::move(state);
    if (!writeLine(finished->fd, "W " + std::to_string(made->id))) return nullptr;
    State* reported = nullptr;
    while (collect(reported)) {
        if (reported == made) return made;
    }
    return nullptr;
}

void Search::release(State* state)
{
    if (state->fd < 0) return;
    writeLine(state->fd, "Q");
    ::close(state->fd);
    state->fd = -1;
}

double Search::score(const Features& f) const
{
    // The way left to the finish, and the height above its floor: height
    // helps up the ledges far from it and fades out on the last screen,
    // where the finish is entered on its floor, not jumped over.
    const double floor = f.finishY - CELL_HALF_PT;
    const bool beaten = f.bossDied || f.bossKilled;
    const bool fighting = bossMaxHp > 0 && f.bossHp > 0 && !beaten;
    // While the boss lives the way right ends short of it: closing in on a
    // boss that is not resting only gets the hero run over.
    const double x = fighting ? std::min(f.x, f.bossX - BOSS_KEEP_OFF_PT) : f.x;
    const double left = f.finishX - x;
    const double fade = std::clamp(left / FINISH_NEAR_PT, 0.0, 1.0);
    const double height = _settings.heightWeight;
    double value = -std::fabs(left) + height * (fade * (f.y - floor) - (1.0 - fade) * std::fabs(f.y - floor));
    value -= (fighting ? BOSS_HEART_LOST_POINTS : HEART_LOST_POINTS) * f.heartsLost;
    if (bossMaxHp > 0 && f.bossHp >= 0 && !beaten) value += BOSS_HIT_POINTS * (bossMaxHp - f.bossHp);
    if (fighting && f.bossVulnerable) {
        // A resting boss is hurt by a stomp: the closer to the top of its
        // back, the better (an ice cream does it from afar, when there is one).
        const double dx = f.x - f.bossX;
        const double dy = f.y - f.bossTop;
        const double reach = f.kem > 0 ? std::max(0.0, std::fabs(dy) - CELL_HALF_PT) : std::hypot(dx, dy);
        value -= BOSS_REACH_WEIGHT * reach;
    }
    if (fighting && f.bossCharging) {
        // A charge is cleared from above (a hero landing on the boss's back
        // bounces off unhurt): up to a little over its back, higher is safer.
        const double over = f.bossTop - f.bossY + BOSS_CLEAR_PT;
        value += BOSS_DODGE_WEIGHT * std::clamp(f.y - f.bossY, 0.0, over);
    }
    if (beaten) value += BOSS_DIED_POINTS + BOSS_HIT_POINTS * bossMaxHp;
    return value;
}

std::tuple<long, long, int, int, int, bool> Search::sameStateKey(const State& state) const
{
    const Features& f = state.features;
    return {std::lround(f.x / SAME_STATE_PT), std::lround(f.y / SAME_STATE_PT), f.hearts, f.bossHp, f.status,
            state.held.jump};
}

std::vector<const State*> Search::getPath(const State* state) const
{
    std::vector<const State*> path;
    // The dialog's wait is a state without a move of its own.
    while (state && state->id != 0) {
        if (state->action >= 0) path.push_back(state);
        state = states.at(state->parent).get();
    }
    std::reverse(path.begin(), path.end());
    return path;
}

bool Search::run()
{
    State* root = states.at(0).get();
    std::vector<State*> beam = {root};
    std::vector<State*> checkpoints = {root};
    std::set<State*> kept = {root};
    int width = _settings.beamWidth;
    double best = score(root->features);
    int sinceBetter = 0;
    int retreat = 0;
    double retreatBest = 0.0;
    const int maxDepth = _settings.maxFrames / _settings.stepFrames;

    const auto started = std::chrono::steady_clock::now();
    while (true) {
        if (g_stopSearch) {
            _result.why = "stopped by a signal; the best state got to x " +
                          std::to_string(beam.empty() ? 0 : static_cast<int>(beam.front()->features.x));
            return false;
        }
        if (_settings.maxSeconds > 0 &&
            std::chrono::steady_clock::now() - started > std::chrono::seconds(_settings.maxSeconds)) {
            _result.why = "no finish within " + std::to_string(_settings.maxSeconds) + " s; the best state got to x " +
                          std::to_string(beam.empty() ? 0 : static_cast<int>(beam.front()->features.x));
            return false;
        }
        const bool fighting = !beam.empty() && beam.front()->features.bossHp > 0;
        const int stallFrames = fighting ? BOSS_STALL_FRAMES : STALL_FRAMES;
        bool stuck = beam.empty() || sinceBetter * _settings.stepFrames > stallFrames || (!beam.empty() && beam.front()->depth >= maxDepth);
        if (stuck) {
            ++retreat;
            ++_result.retreats;
            if (checkpoints.empty() || retreat > static_cast<int>(checkpoints.size())) {
                _result.why = "the beam died out or stalled at score " + std::to_string(static_cast<int>(best)) +
                              " and no checkpoint is left to go back to";
                return false;
            }
            width = std::min(_settings.maxBeamWidth, width * 2);
            State* from = checkpoints[checkpoints.size() - static_cast<std::size_t>(retreat)];
            if (_settings.verbose)
                std::fprintf(stderr, "solver: stuck near score %.0f; back to the checkpoint at x %.0f (frame %d), beam %d\n",
                             best, from->features.x, from->features.levelFrame, width);
            for (State* state : beam)
                if (!kept.count(state)) release(state);
            beam = {from};
            retreatBest = best;
            sinceBetter = 0;
        }

        std::vector<std::pair<int, int>> orders;
        for (State* state : beam) {
            for (int code = 0; code < ACTION_COUNT; ++code) {
                const MacroAction action = MacroAction::fromCode(code);
                // Throws need ice creams; walking back is for boss fights.
                if (action.fire && state->features.kem <= 0) continue;
                if (action.direction == Direction::LEFT && bossMaxHp <= 0) continue;
                orders.push_back({state->id, code});
            }
        }
        std::vector<State*> made = expand(orders);
        for (State* state : beam)
            if (!kept.count(state)) release(state);

        for (State* state : made) {
            if (state->features.bossHp > bossMaxHp) bossMaxHp = state->features.bossHp;
        }
        // A finish: the first one made, with the most hearts kept.
        State* finished = nullptr;
        for (State* state : made) {
            if (!state->features.finished || state->features.hearts <= 0 || state->features.deaths > 0) continue;
            if (!finished || state->features.hearts > finished->features.hearts) finished = state;
        }
        if (finished) {
            for (State* state : made)
                if (state != finished) release(state);
            State* done = waitForDialog(finished);
            if (!done || !done->features.completeDialog) {
                _result.why = "the hero reached the finish but the complete dialog never opened";
                return false;
            }
            winner = done;
            return true;
        }

        std::vector<State*> alive;
        for (State* state : made) {
            if (isDead(state->features)) release(state);
            else alive.push_back(state);
        }
        std::stable_sort(alive.begin(), alive.end(),
                         [this](const State* a, const State* b) { return score(a->features) > score(b->features); });
        std::set<std::tuple<long, long, int, int, int, bool>> seen;
        beam.clear();
        for (State* state : alive) {
            if (static_cast<int>(beam.size()) < width && seen.insert(sameStateKey(*state)).second) beam.push_back(state);
            else release(state);
        }
        if (beam.empty()) continue;

        const double top = score(beam.front()->features);
        if (top > best + 0.5) {
            best = top;
            bestState = beam.front();
            sinceBetter = 0;
        } else {
            ++sinceBetter;
        }
        // Past the place that made it go back: the narrow beam again.
        if (retreat > 0 && best > retreatBest + 300.0) {
            retreat = 0;
            width = _settings.beamWidth;
        }
        if (beam.front()->depth % CHECKPOINT_MOVES == 0 && retreat == 0) {
            checkpoints.push_back(beam.front());
            kept.insert(beam.front());
            if (checkpoints.size() > CHECKPOINTS_KEPT) {
                State* old = checkpoints.front();
                checkpoints.erase(checkpoints.begin());
                kept.erase(old);
                release(old);
            }
        }
        if (_settings.verbose && beam.front()->depth % 25 == 0)
            std::fprintf(stderr, "solver: frame %d, best x %.0f, hearts %d, boss hp %d, %ld moves played\n",
                         beam.front()->features.levelFrame, beam.front()->features.x, beam.front()->features.hearts,
                         beam.front()->features.bossHp, _result.nodesExpanded);
    }
}

// ------------------------------------------------------------ output and check

// The input played before the search: its event lines, the keys it leaves
// held and the level frame of its last event.
struct Prefix {
    std::string lines;
    HeldKeys held;
    int lastFrame = 0;
};

// Plays `file` (level frames) from the level's first frame on.
bool playPrefix(pocko::Launcher& launcher, const std::string& file, int startFrames, Prefix& prefix, std::string& error)
{
    pocko::InputScript script;
    if (!script.loadFile(file, error)) return false;
    const std::vector<pocko::InputEvent>& events = script.getEvents();
    if (events.empty()) return true;
    const uint64_t now = launcher.getLastFrame() - static_cast<uint64_t>(startFrames);
    if (events.front().frame <= now) {
        error = file + ": its first event comes before level frame " + std::to_string(now + 1);
        return false;
    }
    const uint64_t last = events.back().frame;
    for (uint64_t frame = now + 1; frame <= last; ++frame) {
        const std::vector<pocko::InputEvent> step = script.takeEventsForFrame(frame);
        for (const pocko::InputEvent& event : step) {
            prefix.lines += pocko::InputScript::formatEvent(event) + "\n";
            if (event.kind != pocko::InputKind::PRESS && event.kind != pocko::InputKind::RELEASE) continue;
            const bool down = event.kind == pocko::InputKind::PRESS;
            if (event.key == pocko::LogicalKey::LEFT) prefix.held.left = down;
            if (event.key == pocko::LogicalKey::RIGHT) prefix.held.right = down;
            if (event.key == pocko::LogicalKey::JUMP) prefix.held.jump = down;
        }
        if (!launcher.stepFrame(step)) {
            error = file + ": the game ended at level frame " + std::to_string(frame);
            return false;
        }
    }
    prefix.lastFrame = static_cast<int>(last);
    return true;
}

// The moves as key events (and the taps that closed tutorial cards); a move
// starts on the frame after its parent state. `ending` is the last comment
// line.
std::string makeReplayText(const SolverSettings& settings, const SolverResult& result, const Prefix& prefix,
                           const std::vector<const State*>& path, const std::map<int, std::unique_ptr<State>>& states,
                           const char* ending)
{
    std::ostringstream out;
    out << "# Level " << settings.level << ", found by level_solver (seed " << settings.seed << ", beam "
        << settings.beamWidth << ", moves of " << settings.stepFrames << " frames): " << result.nodesExpanded
        << " moves tried.\n";
    out << "# Frames count from the level's own first frame; pocko runs the loading scene first, so\n";
    out << "# add " << result.startFrames << " to each for pocko --headless --level " << settings.level << " --input.\n";
    if (!prefix.lines.empty())
        out << "# Up to frame " << prefix.lastFrame << " the input given to the solver to start from.\n";
    out << "# " << ending << "\n";
    out << "# frames " << result.frames << "\n";
    out << prefix.lines;
    HeldKeys held = prefix.held;
    for (const State* state : path) {
        const int first = states.at(state->parent)->features.levelFrame + 1;
        for (const KeyEvent& event : getMoveEvents(MacroAction::fromCode(state->action), held))
            out << first + event.offset << (event.press ? " press " : " release ") << event.key << "\n";
        for (const Tap& tap : state->taps) {
            out << tap.frame << " touch began 1 " << tap.x << " " << tap.y << "\n";
            out << tap.frame + 1 << " touch ended 1 " << tap.x << " " << tap.y << "\n";
        }
    }
    return out.str();
}

std::string shiftedScript(const std::string& text, int frames)
{
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits == 0) out << line << "\n";
        else out << std::stoll(line.substr(0, digits)) + frames << line.substr(digits) << "\n";
    }
    return out.str();
}

int runPocko(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Replays the text in a fresh pocko, as the replay tests do.
bool checkInPocko(const SolverSettings& settings, const std::string& text, SolverResult& result, const fs::path& dir)
{
    // The search's children were left to end by themselves; pocko's exit
    // code is waited for.
    std::signal(SIGCHLD, SIG_DFL);
    const fs::path input = dir / "check.input";
    std::ofstream(input) << shiftedScript(text, result.startFrames);
    std::vector<std::string> args = {settings.pockoBin, "--headless", "--no-host", "--data-dir",
                                     (dir / "check-data").string(), "--level", std::to_string(settings.level),
                                     "--seed", std::to_string(settings.seed), "--input", input.string(), "--frames",
                                     std::to_string(result.frames + result.startFrames), "--state",
                                     (dir / "check.json").string()};
    if (!settings.mapFile.empty()) {
        args.push_back("--map");
        args.push_back(settings.mapFile);
    }
    if (!settings.assetsDir.empty()) {
        args.push_back("--assets");
        args.push_back(settings.assetsDir);
    }
    const int code = runPocko(args);
    if (code != 0) {
        result.why = "pocko ended with " + std::to_string(code) + " on the replay";
        return false;
    }
    std::ifstream in(dir / "check.json");
    std::stringstream text2;
    text2 << in.rdbuf();
    rapidjson::Document state;
    state.Parse(text2.str().c_str());
    if (!state.IsObject() || !state.HasMember("dialogs") || !state["dialogs"].IsArray() || !state.HasMember("score")) {
        result.why = "pocko's state after the replay is not a level's";
        return false;
    }
    bool complete = false;
    for (const rapidjson::Value& dialog : state["dialogs"].GetArray())
        if (dialog.IsString() && std::strcmp(dialog.GetString(), COMPLETE_DIALOG) == 0) complete = true;
    result.stars = state["score"]["stars"].GetInt();
    result.hearts = state["hero"].IsObject() ? state["hero"]["hearts"].GetInt() : 0;
    if (!complete || result.stars < 1 || result.hearts < 1) {
        result.why = "in pocko the replay did not end at the complete dialog with a live hero and a star";
        return false;
    }
    return true;
}

} // namespace

SolverResult solveLevel(const SolverSettings& settings)
{
    SolverResult result;
    const auto started = std::chrono::steady_clock::now();
    std::string pattern = (fs::temp_directory_path() / "pocko-solver-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        result.why = "no scratch directory";
        return result;
    }
    const fs::path dir = buffer.data();

    pocko::Options options;
    options.headless = true;
    options.noHost = true;
    options.level = settings.level;
    options.mapFile = settings.mapFile;
    options.seed = settings.seed;
    options.dataDir = (dir / "data").string();
    options.assetsDir = settings.assetsDir;
    options.logFile = "/dev/null";
    pocko::Launcher launcher(options);
    launcher.setHeadlessBackendFactory([](int width, int height) -> std::unique_ptr<stage::RenderBackend> {
        return std::make_unique<NullBackend>(width, height, pocko::Options::DEFAULT_MAX_TEXTURE_SIZE_PX);
    });
    std::string error;
    if (!launcher.prepare(error)) {
        result.why = error;
        return result;
    }
    // Every process of the search is a child that ends by itself.
    std::signal(SIGCHLD, SIG_IGN);
    if (!launcher.start()) {
        launcher.finish();
        result.why = "the game did not start";
        return result;
    }
    // The launcher keeps a stop signal for its frame loop; the search's
    // processes just end.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGUSR1, requestStop);
    // The level's first frame is the first whose trace shows the hero.
    const int loadingLimit = 600;
    for (int frame = 1; frame <= loadingLimit; ++frame) {
        launcher.stepFrame();
        const std::string line = stage::RunReport::makeTraceLine(launcher.getLastFrame(), "");
        // frame,scene,x,... : a hero when the x field is not empty.
        const std::size_t first = line.find(',');
        const std::size_t second = line.find(',', first + 1);
        if (second != std::string::npos && second + 1 < line.size() && line[second + 1] != ',') {
            result.startFrames = frame - 1;
            break;
        }
    }

    Search search(settings, result);
    Prefix prefix;
    std::string prefixError;
    if (result.startFrames == 0) {
        result.why = "the level never started";
    } else if (!settings.prefixFile.empty() &&
               !playPrefix(launcher, settings.prefixFile, result.startFrames, prefix, prefixError)) {
        result.why = prefixError;
    } else if (!search.listen()) {
        result.why = "no channel for the search's processes";
    } else {
        // The level as it stands after its first frame becomes the search's
        // first state, a process of its own; this one only directs.
        search.states[0] = std::make_unique<State>();
        search.states[0]->held = prefix.held;
        pid_t pid = fork();
        if (pid == 0) {
            NodeContext context;
            context.held = prefix.held;
            context.launcher = &launcher;
            context.socket = search.name;
            context.startFrames = result.startFrames;
            context.stepFrames = settings.stepFrames;
            ::close(search.listenFd);
            serveState(context, 0);
        }
        State* reported = nullptr;
        if (pid < 0 || !search.collect(reported) || reported != search.states[0].get()) {
            result.why = "the level's first state did not report";
        } else {
            result.solved = search.run();
        }
    }
    if (result.solved && search.winner) {
        result.frames = search.winner->features.levelFrame + DIALOG_MARGIN_FRAMES;
        const std::vector<const State*> path = search.getPath(search.winner);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::string text = makeReplayText(settings, result, prefix, path, search.states,
                                                "The complete dialog is open by the last frame below; the run ends there.");
        if (!settings.outputFile.empty()) std::ofstream(settings.outputFile) << text;
        if (!settings.pockoBin.empty()) result.verified = checkInPocko(settings, text, result, dir);
    } else if (!settings.partialFile.empty() && search.bestState) {
        // The way to the best state, to start another search from.
        const int frames = result.frames;
        result.frames = search.bestState->features.levelFrame;
        const std::vector<const State*> path = search.getPath(search.bestState);
        const Features& f = search.bestState->features;
        char boss[64] = "";
        if (f.bossHp >= 0) std::snprintf(boss, sizeof boss, ", the boss with %d hit points", f.bossHp);
        char ending[200];
        std::snprintf(ending, sizeof ending, "Not finished: the way to the best state, at x %.0f with %d hearts%s.", f.x,
                      f.hearts, boss);
        std::ofstream(settings.partialFile) << makeReplayText(settings, result, prefix, path, search.states, ending);
        result.frames = frames;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    search.releaseAll();
    // This process still holds the level as it was before the search.
    launcher.finish();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return result;
}

} // namespace solver
