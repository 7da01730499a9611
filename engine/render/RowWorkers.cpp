#include "engine/render/RowWorkers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace stage {

namespace {

// Drawing a frame is bound by memory traffic: past a few cores more threads
// only wait for the same memory.
constexpr int DEFAULT_THREADS_MAX = 4;

} // namespace

RowWorkers::RowWorkers(int threads)
{
    threads = std::clamp(threads, 1, THREADS_MAX);
    _workers.reserve(static_cast<std::size_t>(threads - 1));
    for (int slot = 1; slot < threads; ++slot) _workers.emplace_back([this, slot] { serve(slot); });
}

RowWorkers::~RowWorkers()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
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
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _work = &work;
        _rows = rows;
        _block = block;
        _next.store(0, std::memory_order_relaxed);
        _open = true;
        _active = 0;
        ++_generation;
    }
    _wake.notify_all();
    drain(0);
    // Every block has been taken: helpers that wake from now on find the run
    // closed; those inside finish their blocks first.
    std::unique_lock<std::mutex> lock(_mutex);
    _open = false;
    _done.wait(lock, [this] { return _active == 0; });
    _work = nullptr;
}

void RowWorkers::drain(int slot)
{
    // The run's fields stay as they are until every helper inside it is out.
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
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || _generation != seen; });
        if (_stop) return;
        seen = _generation;
        if (!_open) continue;
        ++_active;
        lock.unlock();
        drain(slot);
        lock.lock();
        if (--_active == 0) _done.notify_all();
    }
}

} // namespace stage
