#include "engine/render/RowWorkers.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Log.h"

namespace stage {

namespace {

// Drawing a frame is bound by memory traffic: past a few cores more threads
// only wait for the same memory.
constexpr int DEFAULT_THREADS_MAX = 4;

// How long a helper looks for the next run before it sleeps, and how often
// the caller looks for the helpers' last blocks before it yields.
constexpr std::chrono::microseconds SPIN_BEFORE_SLEEP{100};
constexpr int WAIT_SPINS = 4096;

inline void pause()
{
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

} // namespace

RowWorkers::RowWorkers(int threads)
{
    threads = std::clamp(threads, 1, THREADS_MAX);
    _workers.reserve(static_cast<std::size_t>(threads - 1));
    for (int slot = 1; slot < threads; ++slot) {
        try {
            _workers.emplace_back([this, slot] { serve(slot); });
        } catch (const std::system_error& error) {
            // The system has no more threads to give: draw with those there are.
            STAGE_LOG_WARN("render: cannot start drawing thread %d of %d (%s); drawing on %d", slot + 1, threads,
                           error.what(), slot);
            break;
        }
    }
}

RowWorkers::~RowWorkers()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop.store(true);
    }
    _wake.notify_all();
    for (std::thread& worker : _workers) worker.join();
}

int RowWorkers::defaultThreads()
{
    if (const char* forced = std::getenv("POCKO_RENDER_THREADS"); forced && *forced) {
        char* end = nullptr;
        const long count = std::strtol(forced, &end, 10);
        if (end && *end == '\0' && count >= 1 && count <= THREADS_MAX) return static_cast<int>(count);
        STAGE_LOG_WARN("render: POCKO_RENDER_THREADS=\"%s\" is not a thread count from 1 to %d; using the default",
                       forced, THREADS_MAX);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(cores), 1, DEFAULT_THREADS_MAX);
}

void RowWorkers::run(int rows, int block, const Work& work)
{
    if (rows <= 0) return;
    block = std::max(block, 1);
    if (_workers.empty() || rows <= block) {
        for (int first = 0; first < rows; first += block) work(first, std::min(first + block, rows), 0);
        return;
    }
    _work = &work;
    _rows = rows;
    _block = block;
    _next.store(0, std::memory_order_relaxed);
    // The last run ended closed and empty: the new one opens with nobody in it.
    const uint64_t run = (_state.load(std::memory_order_relaxed) >> 32) + 1;
    _state.store((run << 32) | OPEN);
    if (_sleepers.load() > 0) {
        // Taking the lock orders this wake after a sleeper's last look at the run number.
        { std::lock_guard<std::mutex> lock(_mutex); }
        _wake.notify_all();
    }
    drain(0);
    // Every block has been taken: helpers that come now find the run closed;
    // those inside finish their blocks first, which is short.
    _state.fetch_and(~OPEN);
    for (int spins = 0; (_state.load(std::memory_order_acquire) & ACTIVE_MASK) != 0; ++spins) {
        if (spins < WAIT_SPINS) pause();
        else std::this_thread::yield();
    }
    _work = nullptr;
}

void RowWorkers::drain(int slot)
{
    const Work& work = *_work;
    const int rows = _rows;
    const int block = _block;
    for (;;) {
        const int first = _next.fetch_add(block, std::memory_order_relaxed);
        if (first >= rows) return;
        work(first, std::min(first + block, rows), slot);
    }
}

void RowWorkers::serve(int slot)
{
    uint64_t seen = 0;
    for (;;) {
        // A frame's flushes come close together: a helper looks for the next
        // run for a little while before it sleeps.
        uint64_t state = _state.load(std::memory_order_acquire);
        const auto until = std::chrono::steady_clock::now() + SPIN_BEFORE_SLEEP;
        for (int spins = 0; (state >> 32) == seen && !_stop.load(std::memory_order_relaxed); ++spins) {
            pause();
            if (spins % 64 == 63 && std::chrono::steady_clock::now() >= until) {
                std::unique_lock<std::mutex> lock(_mutex);
                _sleepers.fetch_add(1);
                _wake.wait(lock, [&] { return _stop.load() || (_state.load() >> 32) != seen; });
                _sleepers.fetch_sub(1);
            }
            state = _state.load(std::memory_order_acquire);
        }
        if (_stop.load()) return;
        seen = state >> 32;
        // Join the run while it is open.
        while ((state >> 32) == seen && (state & OPEN) != 0) {
            if (_state.compare_exchange_weak(state, state + 1, std::memory_order_acquire)) {
                drain(slot);
                _state.fetch_sub(1, std::memory_order_release);
                break;
            }
        }
    }
}

} // namespace stage
