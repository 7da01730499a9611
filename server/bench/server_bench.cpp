// Load on the game-services server: 50 clients on loopback each send a fixed
// number of "/sync_data" requests (a full level list and the wallet items, as
// the game sends at start-up) at once, against each back end. Reports
// requests per second and the p50/p99 latency, and checks that nothing was
// lost: after the run every player's stored scores are the best each client
// sent. Bounded: a fixed count of requests, and a run past its time limit
// stops with an error.
//
// The PostgreSQL case needs POCKO_BENCH_POSTGRES_URL (server/bench/run.sh
// starts a cluster and sets it); without it the case reports an error.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <httplib.h>
#include <thread>
#include <unistd.h>

#include "GameServer.h"
#include "GameStore.h"
#include "ProfilesFile.h"
#include "ServerLog.h"

using namespace pocko::server;

namespace {

// Starts a real server on a free loopback port over a fresh store, signs every client in, then
// times batches in which all clients post at once from their own threads. One batch is 50 × 40 =
// 2000 requests carrying 100000 scores. After each batch, outside the timed part, the stored
// scores are compared with values recomputed from the same formula that built the requests.
// Latencies and failures add up over the batches and become the counters at the end.
constexpr int CLIENTS = 50;
constexpr int REQUESTS_PER_CLIENT = 40;
constexpr int LEVELS = 50;
// A batch slower than this is a fault, not a figure.
constexpr double TIME_LIMIT_S = 120.0;

// Client c has id 9000 + c and token t followed by c; the sign-in and the score check below rely
// on both. Friends form a ring: client 0 names 9001, and client 49 wraps round to 9000.
std::string profilesText() {
    std::string text = "{\"profiles\": [";
    for (int c = 0; c < CLIENTS; ++c) {
        text += (c ? "," : "") + std::string("{\"id\":\"") + std::to_string(9000 + c) + "\",\"name\":\"P" +
                std::to_string(c) + "\",\"email\":\"p" + std::to_string(c) + "@bench.invalid\",\"token\":\"t" +
                std::to_string(c) + "\",\"app_id\":\"app\",\"friends\":[{\"id\":\"" +
                std::to_string(9000 + (c + 1) % CLIENTS) + "\"}]}";
    }
    return text + "]}";
}

// The score client c sends for a level in its r-th request.
int64_t scoreOf(int c, int r, int level) { return 1 + ((c * 7919 + r * 104729 + level * 31) % 100000); }

std::string syncBody(int c, int r) {
    std::string body = "{\"fbAppId\":\"app\",\"fbEmail\":\"p" + std::to_string(c) + "@bench.invalid\",\"scores\":[";
    for (int level = 1; level <= LEVELS; ++level) {
        // Stars cycle through 0 to 3.
        body += (level > 1 ? "," : "") + std::string("{\"level\":") + std::to_string(level) +
                ", \"score\":" + std::to_string(scoreOf(c, r, level)) + ", \"star\":" + std::to_string((r + level) % 4) +
                "}";
    }
    body += "],  \"items\":[";
    const char* tags[] = {"mox_life", "mox_ice_cream", "mox_coin", "mox_gem", "mox_magnet", "mox_x2score"};
    for (int i = 0; i < 6; ++i) {
        body += (i ? "," : "") + std::string("{\"name\":\"\",\"tag\":\"") + tags[i] +
                "\",\"is_equipped\":0,\"is_purchased\":0,\"quantity\":" + std::to_string(r + i) + "}";
    }
    return body + "], \"first_time\":0}";
}

void BM_SyncLoad(benchmark::State& state) {
    setLogQuiet(std::getenv("POCKO_BENCH_LOG") == nullptr);
    const bool postgres = state.range(0) == 1;
    std::string url;
    std::filesystem::path dir;
    if (postgres) {
        const char* env = std::getenv("POCKO_BENCH_POSTGRES_URL");
        if (!env) {
            state.SkipWithError("POCKO_BENCH_POSTGRES_URL is not set (server/bench/run.sh starts a cluster)");
            // After SkipWithError the loop body runs zero times.
            for (auto _ : state) {
            }
            return;
        }
        url = env;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "pocko-bench-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string. In the
        // PostgreSQL case dir stays empty, which the clean-up tests.
        dir = mkdtemp(pattern.data());
        url = "sqlite:" + (dir / "bench.sqlite").string();
    }
    std::string error;
    auto database = SqlDatabase::open(url, error);
    // Wipes everything in the public schema, so that scores of an earlier run cannot count as this
    // one's. The URL must name a database that holds nothing worth keeping.
    if (postgres) database->connect()->executeScript("DROP SCHEMA public CASCADE; CREATE SCHEMA public;");
    auto profiles = ProfilesFile::parse(profilesText(), "bench", error);
    GameStore store(*database);
    store.migrate();
    ServerSettings settings;
    // 58 threads, so that all 50 clients can be served at once with some to spare.
    settings.threads = CLIENTS + 8;
    GameServer server(store, *profiles, settings);
    // Port 0 lets the system choose a free port; binding before the thread starts means the number
    // is known to the clients.
    const int port = server.bind("127.0.0.1", 0);
    std::thread serving([&] { server.run(); });
    {
        httplib::Client client("127.0.0.1", port);
        // Waits for the first answer of any status, with up to 200 tries 5 ms apart.
        for (int i = 0; i < 200 && !client.Get("/asset_version"); ++i) usleep(5000);
        // Signs each client in before the clock starts, so the batches measure syncing alone.
        for (int c = 0; c < CLIENTS; ++c) {
            client.Post("/post_facebook_token", "{\"fbToken\":\"t" + std::to_string(c) + "\",\"fbAppId\":\"app\"}",
                        "application/json");
        }
    }

    std::vector<double> latencies;
    int64_t failures = 0;
    int64_t lost = 0;
    int64_t requests = 0;
    double seconds = 0;
    for (auto _ : state) {
        // Each thread appends only to its own list, so no lock is needed; the failure count is
        // shared and therefore atomic.
        std::vector<std::vector<double>> perClient(CLIENTS);
        std::atomic<int64_t> failed{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < CLIENTS; ++c) {
            // The client number is copied because the loop moves on; everything else is captured
            // by reference and outlives the join below.
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_keep_alive(true);
                client.set_read_timeout(30, 0);
                for (int r = 0; r < REQUESTS_PER_CLIENT; ++r) {
                    // Checked between requests only, so one already sent can still wait for its
                    // read timeout. A client that stops here counts as one failure, however many
                    // requests it had left.
                    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > TIME_LIMIT_S) {
                        ++failed;
                        return;
                    }
                    const std::string body = syncBody(c, r);
                    const auto sent = std::chrono::steady_clock::now();
                    auto answer = client.Post("/sync_data", body, "application/json; charset=utf-8");
                    // Recorded before the answer is judged, so failed requests count in the
                    // latencies and the request rate too.
                    perClient[c].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
                    // The HTTP status alone is not enough: the body must also report status 200.
                    if (!answer || answer->status != 200 || answer->body.find("\"status\":200") == std::string::npos) {
                        // Prints the first five failures of a batch, while the count goes on
                        // rising.
                        if (failed++ < 5) {
                            std::fprintf(stderr, "server_bench: sync %d of client %d failed after %.1f ms: %s\n", r, c,
                                         perClient[c].back(),
                                         answer ? answer->body.substr(0, 200).c_str()
                                                : httplib::to_string(answer.error()).c_str());
                        }
                    }
                }
            });
        }
        for (auto& thread : clients) thread.join();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        failures += failed;
        for (auto& list : perClient) {
            requests += static_cast<int64_t>(list.size());
            latencies.insert(latencies.end(), list.begin(), list.end());
        }
        // Nothing lost: each level holds the best score any request sent.
        for (int c = 0; c < CLIENTS; ++c) {
            const auto stored = store.scoresOf(std::to_string(9000 + c));
            // A wrong number of levels counts as all 50 lost. Later batches send the same scores
            // again, so the expected best stays the same.
            if (stored.size() != static_cast<size_t>(LEVELS)) {
                lost += LEVELS;
                continue;
            }
            for (const ScoreEntry& entry : stored) {
                int64_t best = 0;
                for (int r = 0; r < REQUESTS_PER_CLIENT; ++r) best = std::max(best, scoreOf(c, r, entry.level));
                if (entry.score != best) ++lost;
            }
        }
        if (elapsed > TIME_LIMIT_S) {
            state.SkipWithError("the batch ran past its time limit");
            break;
        }
    }
    // run has to return before its thread can be joined.
    server.stop();
    serving.join();
    if (!dir.empty()) std::filesystem::remove_all(dir);

    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
        // Takes the element at p times the count, rounded down and held to the last index: of 6000
        // sorted latencies, p50 is index 3000 and p99 is index 5940.
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * latencies.size()))];
    };
    state.counters["requests_per_s"] = seconds > 0 ? static_cast<double>(requests) / seconds : 0;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failed"] = static_cast<double>(failures);
    state.counters["lost_scores"] = static_cast<double>(lost);
    state.SetLabel(postgres ? "postgresql" : "sqlite");
    if (failures || lost) std::fprintf(stderr, "server_bench: %lld failed, %lld scores lost\n", static_cast<long long>(failures), static_cast<long long>(lost));
    if (failures || lost) state.SkipWithError("requests failed or scores were lost");
}

// Argument 0 runs SQLite and 1 PostgreSQL, three batches each. Manual time makes the figure the
// one set in the loop, without the score check.
BENCHMARK(BM_SyncLoad)->Arg(0)->Arg(1)->ArgName("postgres")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
