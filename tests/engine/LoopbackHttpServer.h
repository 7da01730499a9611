/*
 * Answers HTTP requests from a test's handler, and offers a second class whose port refuses
 * connections. The constructor binds a port picked by the system and starts an accept thread; that
 * thread gives a connection to a worker, which reads the request, calls the handler and writes the
 * reply. One mutex guards the stop flag, the worker list and whatever handlers change through
 * update(), and one condition variable wakes hanging replies and waitFor(). stop() raises the
 * flag, joins the acceptor and then the workers, so no worker can be added once their joining
 * begins.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the network tests: each connection
// gets one request and one answer from the test's handler, on its own
// thread, then the connection closes. Every wait inside it is bounded, and
// stop() (or the destructor) ends all of them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

struct HttpRequestSeen {
    std::string method;
    std::string target;
    // A header sent twice keeps the value of its last line.
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct HttpReply {
    int status = 200;
    std::string body;
    // Keep the connection open without answering until the server stops
    // (bounded by MAX_HANG).
    bool hang = false;
};

class LoopbackHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpRequestSeen&)>;
    static constexpr auto MAX_HANG = std::chrono::seconds(20);
    // Longest single wait on a socket, and so about how long the loops take to notice a stop.
    static constexpr int IO_POLL_MS = 50;
    // A request that has not fully arrived after this long is dropped.
    static constexpr auto MAX_READ = std::chrono::seconds(10);

    explicit LoopbackHttpServer(Handler handler) : _handler(std::move(handler))
    {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one; getsockname() below reads back which.
        address.sin_port = 0;
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
        // Started last, since the loop uses the listening socket set up above.
        _acceptor = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackHttpServer() { stop(); }

    int port() const { return _port; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    int requestCount() const { return _requests; }

    // A second call returns at once. It must not be called from a handler, which would then join
    // its own thread, and a handler that blocks outside waitFor() holds it up.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) return;
            _stopping = true;
        }
        _wake.notify_all();
        if (_acceptor.joinable()) _acceptor.join();
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            workers.swap(_workers);
        }
        // Joined without the lock: workers take the same mutex in stopping() and would otherwise
        // wait for it forever.
        for (std::thread& worker : workers) worker.join();
        ::close(_listener);
    }

    // For handlers: waits until `ready` holds or `limit` passes; true if it holds.
    bool waitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        // `ready` runs with the server's lock held, so it must not call update() or waitFor(). A
        // stop also ends the wait; the second ready() call tells that case from a real success.
        return _wake.wait_for(lock, limit, [&] { return _stopping || ready(); }) && ready();
    }
    // For handlers: runs `change` under the server's lock and wakes waiters.
    void update(const std::function<void()>& change)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            change();
        }
        _wake.notify_all();
    }

private:
    void acceptLoop()
    {
        while (true) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                if (_stopping) return;
            }
            pollfd descriptor{_listener, POLLIN, 0};
            if (::poll(&descriptor, 1, IO_POLL_MS) <= 0) continue;
            const int connection = ::accept(_listener, nullptr, nullptr);
            if (connection < 0) continue;
            std::lock_guard<std::mutex> lock(_mutex);
            // Finished workers stay in the list until stop() joins them.
            _workers.emplace_back([this, connection] { serve(connection); });
        }
    }

    bool stopping()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _stopping;
    }

    void serve(int connection)
    {
        HttpRequestSeen request;
        // An incomplete request is closed unanswered and left out of the count.
        if (readRequest(connection, request)) {
            ++_requests;
            HttpReply reply = _handler(request);
            if (reply.hang) {
                std::unique_lock<std::mutex> lock(_mutex);
                // Waiting releases the lock, so other workers go on; the connection then closes
                // without a byte sent.
                _wake.wait_for(lock, MAX_HANG, [this] { return _stopping; });
            } else {
                std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " Status\r\nContent-Length: " +
                                   std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
                std::size_t sent = 0;
                while (sent < text.size()) {
                    // send() may take just part of the text, so the loop goes on from `sent`.
                    // MSG_NOSIGNAL turns a client that has gone into an error instead of a signal
                    // that would end the test program.
                    const ssize_t n = ::send(connection, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<std::size_t>(n);
                }
            }
        }
        ::close(connection);
    }

    bool readRequest(int connection, HttpRequestSeen& request)
    {
        std::string data;
        std::size_t headerEnd = std::string::npos;
        std::size_t bodyLength = 0;
        const auto deadline = std::chrono::steady_clock::now() + MAX_READ;
        while (std::chrono::steady_clock::now() < deadline && !stopping()) {
            // Tested before polling, since a client that has sent its whole request gives no more
            // data to wake the poll. The 4 is the length of the blank-line marker.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength) break;
            pollfd descriptor{connection, POLLIN, 0};
            if (::poll(&descriptor, 1, IO_POLL_MS) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            data.append(buffer, static_cast<std::size_t>(n));
            // The search covers the whole of `data`, so a marker split between two reads is still
            // found. Without a Content-Length the body counts as empty.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                parseHead(data.substr(0, headerEnd), request);
                auto length = request.headers.find("content-length");
                if (length != request.headers.end()) bodyLength = std::stoul(length->second);
            }
        }
        // The loop also ends on the deadline or a stop, so completeness is checked again.
        if (headerEnd == std::string::npos || data.size() < headerEnd + 4 + bodyLength) return false;
        request.body = data.substr(headerEnd + 4, bodyLength);
        return true;
    }

    static void parseHead(const std::string& head, HttpRequestSeen& request)
    {
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const std::size_t space = first.find(' ');
        request.method = first.substr(0, space);
        // The target lies between the first and the last space. In "POST /a?b=1 HTTP/1.1" these
        // are at 4 and 11, so 11 - 4 - 1 = 6 characters from index 5 give "/a?b=1".
        request.target = first.substr(space + 1, first.rfind(' ') - space - 1);
        while (lineEnd != std::string::npos) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
    }

    Handler _handler;
    int _listener = -1;
    int _port = 0;
    // Atomic because workers raise it while tests read it without the lock.
    std::atomic<int> _requests{0};
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _acceptor;
    std::vector<std::thread> _workers;
};

// A loopback port with nothing listening: connecting to it is refused at once.
class RefusingPort {
public:
    RefusingPort()
    {
        // Bound but never listening, so the port cannot be taken by another
        // test while this one expects a refusal.
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    // The port is held until here, so the object must outlive the requests that expect a refusal.
    ~RefusingPort() { ::close(_socket); }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

private:
    int _socket = -1;
    int _port = 0;
};

} // namespace testnet
