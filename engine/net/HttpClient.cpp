/*
 * Runs HTTP requests on one worker thread and brings their answers back to the game thread. send()
 * copies a request into a Job on _queue and wakes the worker; workerLoop() turns jobs into curl
 * transfers, lets finishTransfer() judge those that complete, and puts a Result on _finished;
 * dispatchResponses(), queued on the scheduler, calls the callbacks. _mutex guards the two queues,
 * _pending and _stopping. The references send() takes on the request and its target travel as
 * plain pointers through Job and Result and are given back by releaseRequest(), in
 * dispatchResponses() or the destructor.
 */
#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/net/CurlSupport.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/scene/Director.h"

namespace stage {

namespace {

// How long the idle worker sleeps between looks at its queue when nobody
// wakes it.
constexpr int WORKER_IDLE_POLL_MS = 1000;

HttpClient* s_instance = nullptr;

const char* methodName(HttpRequest::Type type)
{
    switch (type) {
    case HttpRequest::Type::GET: return "GET";
    case HttpRequest::Type::POST: return "POST";
    case HttpRequest::Type::PUT: return "PUT";
    case HttpRequest::Type::DELETE: return "DELETE";
    case HttpRequest::Type::UNKNOWN: break;
    }
    return "UNKNOWN";
}

// libcurl may call this many times for one answer, so each piece is appended. Returning less than
// size * count would make libcurl abort the transfer with a write error.
std::size_t appendToVector(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* out = static_cast<std::vector<char>*>(user);
    out->insert(out->end(), data, data + size * count);
    return size * count;
}

} // namespace

// What the worker needs to run a request: copies of its fields, taken on the
// game thread, and the request itself as an opaque handle it never touches.
struct HttpClient::Job {
    HttpRequest* request = nullptr;
    // The callback target retained at send(), released with the request.
    Ref* target = nullptr;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connectTimeout = 0;
    long readTimeout = 0;
};

struct HttpClient::Result {
    HttpRequest* request = nullptr;
    Ref* target = nullptr;
    bool succeeded = false;
    long code = 0;
    std::vector<char> body;
    std::vector<char> header;
    std::string error;
};

namespace {

// One running transfer. libcurl keeps plain pointers into it (error buffer, result vectors,
// request body), so it lives on the heap at a fixed address and must outlast its easy handle.
struct Transfer {
    std::unique_ptr<HttpClient::Job> job;
    std::unique_ptr<HttpClient::Result> result;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Builds the easy handle for a job, or returns null when libcurl has none to give. The caller owns
// the handle and the header list left in transfer.headers, and must free both.
CURL* startTransfer(Transfer& transfer)
{
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    const HttpClient::Job& job = *transfer.job;
    applyCommonCurlOptions(easy);
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    if (job.connectTimeout > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    if (job.readTimeout > 0) {
        // A transfer that receives nothing for the read time-out is dropped.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job.readTimeout);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendToVector);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer.result->body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, appendToVector);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer.result->header);
    for (const std::string& line : job.headers) transfer.headers = curl_slist_append(transfer.headers, line.c_str());
    if (transfer.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);

    switch (job.type) {
    case HttpRequest::Type::POST:
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        break;
    case HttpRequest::Type::PUT:
    case HttpRequest::Type::DELETE:
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, methodName(job.type));
        break;
    default:
        break;
    }
    // Setting the post fields makes libcurl send a POST; for PUT and DELETE the custom request
    // name above replaces just the method word. The body is not copied, so libcurl reads it from
    // job.body while the transfer runs.
    if (job.type != HttpRequest::Type::GET) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.empty() ? "" : job.body.data());
    }
    return easy;
}

// Must run before the easy handle is cleaned up, as the status is read from it. A transport error
// wins over the status: a transfer that breaks off after a 200 still fails, with code 200 kept. A
// completed exchange with status 404 fails with "HTTP status 404".
void finishTransfer(Transfer& transfer, CURL* easy, CURLcode code)
{
    HttpClient::Result& result = *transfer.result;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.code);
    if (code != CURLE_OK) {
        result.succeeded = false;
        result.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
    } else if (result.code < 200 || result.code > 299) {
        result.succeeded = false;
        result.error = "HTTP status " + std::to_string(result.code);
    } else {
        result.succeeded = true;
    }
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    if (!s_instance) s_instance = new HttpClient();
    return s_instance;
}

void HttpClient::destroyInstance()
{
    HttpClient* client = s_instance;
    // Cleared before the delete, so a dispatch call still queued on the scheduler finds no client
    // and does nothing.
    s_instance = nullptr;
    delete client;
}

HttpClient::HttpClient()
{
    initCurlOnce();
    _multi = curl_multi_init();
    // The multi handle must exist before the thread starts, since workerLoop() reads _multi at
    // once.
    _worker = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    // Cuts short a curl_multi_poll() that could otherwise sleep for up to a second. The multi
    // handle is cleaned up after the join, once the worker has detached its transfers.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (_worker.joinable()) _worker.join();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
    // The worker is gone: what it never answered, and answers never handled,
    // are released here on the game thread.
    for (auto& job : _queue) releaseRequest(job->request, job->target);
    for (auto& result : _finished) releaseRequest(result->request, result->target);
}

void HttpClient::releaseRequest(HttpRequest* request, Ref* target)
{
    if (target) target->release();
    if (request) request->release();
}

void HttpClient::send(HttpRequest* request)
{
    if (!request) {
        STAGE_LOG_WARN("http: send() given no request");
        return;
    }
    request->retain();
    Ref* target = request->getTarget();
    if (target) target->retain();
    // Stored before the job is queued, so the worker has a scheduler by the time an answer exists.
    if (!_scheduler.load()) _scheduler = Director::getInstance()->getScheduler();

    auto job = std::make_unique<Job>();
    job->request = request;
    job->target = target;
    job->type = request->getRequestType() == HttpRequest::Type::UNKNOWN ? HttpRequest::Type::GET
                                                                        : request->getRequestType();
    job->url = request->getUrl();
    if (request->getRequestData()) {
        job->body.assign(request->getRequestData(), request->getRequestData() + request->getRequestDataSize());
    }
    job->headers = request->getHeaders();
    job->connectTimeout = _connectTimeout;
    job->readTimeout = _readTimeout;
    STAGE_LOG("http: %s %s (tag \"%s\")", methodName(job->type), job->url.c_str(), request->getTag().c_str());
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _queue.push_back(std::move(job));
        ++_pending;
    }
    // A wake-up sent while the worker is not polling is remembered and ends its next poll at once,
    // so the new job is not left waiting.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

std::size_t HttpClient::getPendingCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _pending;
}

void HttpClient::workerLoop()
{
    auto* multi = static_cast<CURLM*>(_multi);
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;
    auto lastOffer = std::chrono::steady_clock::now();
    while (true) {
        bool delivered = false;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
            while (!_queue.empty() && active.size() < MAX_CONCURRENT_TRANSFERS) {
                auto transfer = std::make_unique<Transfer>();
                transfer->job = std::move(_queue.front());
                _queue.pop_front();
                transfer->result = std::make_unique<Result>();
                transfer->result->request = transfer->job->request;
                transfer->result->target = transfer->job->target;
                CURL* easy = startTransfer(*transfer);
                if (!easy || curl_multi_add_handle(multi, easy) != CURLM_OK) {
                    if (easy) curl_easy_cleanup(easy);
                    curl_slist_free_all(transfer->headers);
                    // A transfer that cannot start still becomes a result, so its callback hears
                    // of the failure and its references are released. It takes no slot in active.
                    transfer->result->error = "cannot start the transfer";
                    _finished.push_back(std::move(transfer->result));
                    delivered = true;
                    continue;
                }
                active.emplace(easy, std::move(transfer));
            }
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            auto it = active.find(easy);
            if (it == active.end()) continue;
            Transfer& transfer = *it->second;
            finishTransfer(transfer, easy, message->data.result);
            // The message is invalid after this call, which is why the easy handle and the result
            // code were taken from it first. The header list is freed last because the handle
            // refers to it until its clean-up.
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(transfer.headers);
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _finished.push_back(std::move(transfer.result));
            }
            active.erase(it);
            delivered = true;
        }
        // One delivery call per batch of answers; answers still waiting a
        // while later (a frame loop that dropped its queued calls) are
        // offered again.
        const auto now = std::chrono::steady_clock::now();
        if (!delivered && now - lastOffer >= std::chrono::milliseconds(WORKER_IDLE_POLL_MS)) {
            std::lock_guard<std::mutex> lock(_mutex);
            delivered = !_finished.empty();
        }
        if (delivered) {
            lastOffer = now;
            if (Scheduler* scheduler = _scheduler.load()) {
                // Posted without holding the lock. The function captures nothing and looks up
                // s_instance when it runs, as the client may be gone by then.
                scheduler->performFunctionInMainThread([] {
                    if (s_instance) s_instance->dispatchResponses();
                });
            }
        }
        curl_multi_poll(multi, nullptr, 0, WORKER_IDLE_POLL_MS, nullptr);
    }
    // Shutting down: transfers in flight are abandoned; their requests join
    // the finished list unanswered so the game thread releases them.
    for (auto& [easy, transfer] : active) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(transfer->headers);
        std::lock_guard<std::mutex> lock(_mutex);
        // The job returns to _queue, where the destructor finds it after the join and releases its
        // request and target. The Result dies with the transfer; its plain pointers release
        // nothing.
        _queue.push_back(std::move(transfer->job));
    }
}

void HttpClient::dispatchResponses()
{
    std::deque<std::unique_ptr<Result>> ready;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The whole list is taken in one swap, so the lock is free while callbacks run and a
        // callback may call send().
        ready.swap(_finished);
    }
    for (auto& result : ready) {
        HttpRequest* request = result->request;
        auto* response = new HttpResponse(request);
        response->setSucceed(result->succeeded);
        response->setResponseCode(result->code);
        response->setResponseData(std::move(result->body));
        response->setResponseHeader(std::move(result->header));
        response->setErrorBuffer(result->error);
        if (!result->succeeded) {
            STAGE_LOG_WARN("http: %s failed (tag \"%s\"): %s", request->getUrl().c_str(), request->getTag().c_str(),
                           result->error.c_str());
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Dropped before the callback, so inside it getPendingCount() no longer includes this
            // answer.
            --_pending;
        }
        if (const HttpResponseCallback& callback = request->getCallback()) {
            callback(this, response);
        } else if (Ref* target = request->getTarget(); target && request->getSelector()) {
            (target->*request->getSelector())(this, response);
        }
        // A callback that wants the response later must retain it. The target retained at send()
        // is released from the result, not from the request, whose target may have been changed
        // since.
        response->release();
        releaseRequest(request, result->target);
    }
}

} // namespace stage
