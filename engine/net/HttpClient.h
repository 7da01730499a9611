#pragma once
// The shared asynchronous HTTP client. One worker thread runs every transfer
// through libcurl's multi interface, so several requests are in flight at once
// (up to MAX_CONCURRENT_TRANSFERS; more wait their turn) and answers come back
// in the order they complete. The worker never touches game objects: answers
// are handed to the requests' callbacks on the game thread, in the frame's
// scheduler step (Scheduler::performFunctionInMainThread).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stage {

class HttpRequest;
class Ref;
class Scheduler;

class HttpClient {
public:
    static constexpr std::size_t MAX_CONCURRENT_TRANSFERS = 8;

    static HttpClient* getInstance();
    // Stops the worker (abandoning transfers in flight), joins it and releases
    // every request whose answer was not handled. Call on the game thread,
    // never from inside a response callback.
    static void destroyInstance();

    // Retains the request (and its callback target) until its answer has been
    // handled. Call on the game thread.
    void send(HttpRequest* request);

    // Both apply to every request sent after the call. The connect time-out
    // bounds reaching the server; the read time-out bounds how long a transfer
    // may go without receiving a byte.
    void setTimeoutForConnect(int seconds) { _connectTimeout = seconds; }
    int getTimeoutForConnect() const { return _connectTimeout; }
    void setTimeoutForRead(int seconds) { _readTimeout = seconds; }
    int getTimeoutForRead() const { return _readTimeout; }

    // Requests sent whose answer has not been handled yet.
    std::size_t getPendingCount() const;

    struct Job;
    struct Result;

private:
    HttpClient();
    ~HttpClient();
    void workerLoop();
    // Runs on the game thread: hands every finished answer to its callback.
    void dispatchResponses();
    void releaseRequest(HttpRequest* request, Ref* target);

    std::atomic<int> _connectTimeout{30};
    std::atomic<int> _readTimeout{60};
    std::atomic<Scheduler*> _scheduler{nullptr};

    mutable std::mutex _mutex;
    std::deque<std::unique_ptr<Job>> _queue;
    std::deque<std::unique_ptr<Result>> _finished;
    bool _stopping = false;
    std::size_t _pending = 0;
    void* _multi = nullptr;
    std::thread _worker;
};

} // namespace stage
