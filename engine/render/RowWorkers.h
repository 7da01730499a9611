#pragma once
// A small, persistent pool of threads that draw the rows of a headless frame
// together with the thread that asks. Rows are handed out in blocks through
// one counter, so a slow row (dense terrain) holds up nobody; each thread
// has its own slot for scratch data. The threads live as long as the pool:
// nothing is started per frame, and destroying the pool stops and joins them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace stage {

class RowWorkers {
public:
    // The most threads a pool runs.
    static constexpr int THREADS_MAX = 16;
    // `threads` (1 .. THREADS_MAX) counts the calling thread: 1 starts none
    // and runs every block on the caller.
    explicit RowWorkers(int threads);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // Threads taking part in a run, the caller included.
    int getThreads() const { return static_cast<int>(_workers.size()) + 1; }

    // Calls work(first, end, slot) for consecutive blocks of `block` rows
    // that together cover [0, rows), each block exactly once, `slot` in
    // [0, getThreads()) naming the thread (0 is the caller). Returns when
    // every block is done; nothing of `work` runs after that.
    using Work = std::function<void(int first, int end, int slot)>;
    void run(int rows, int block, const Work& work);

    // The thread count a back end uses unless told otherwise: the machine's
    // cores up to a small cap, or a positive whole number in the
    // POCKO_RENDER_THREADS environment variable (1: the caller alone).
    static int defaultThreads();

private:
    void serve(int slot);
    void drain(int slot);

    std::vector<std::thread> _workers;
    // The current run: its number (high 32 bits), whether blocks may still
    // be taken from it (OPEN) and how many helpers are inside it (low bits).
    // A helper joins only an open run, and the caller returns only once the
    // run is closed and empty, so no helper ever sees a finished run's work.
    static constexpr uint64_t OPEN = uint64_t{1} << 31;
    static constexpr uint64_t ACTIVE_MASK = OPEN - 1;
    std::atomic<uint64_t> _state{0};
    // Helpers asleep (not spinning) waiting for a run, and what wakes them.
    std::atomic<int> _sleepers{0};
    std::atomic<bool> _stop{false};
    std::mutex _mutex;
    std::condition_variable _wake;
    // The run's work, written before the run opens and read by helpers
    // inside it.
    const Work* _work = nullptr;
    int _rows = 0;
    int _block = 1;
    std::atomic<int> _next{0};
};

} // namespace stage
