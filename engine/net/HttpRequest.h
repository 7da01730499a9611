#pragma once
// One HTTP request for the shared HttpClient: where it goes, what it sends,
// and who hears the answer. Games may derive from it to carry their own state.
//
// The answer goes to the std::function if one is set, else to the target's
// member function. HttpClient::send() retains the request and its target until
// the answer has been handled on the game thread.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace stage {

class HttpClient;
class HttpResponse;

using SEL_HttpResponse = void (Ref::*)(HttpClient* client, HttpResponse* response);
using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    // `new HttpRequest()` holds one reference for the creator, as does create()
    // before the frame's pool drain.
    HttpRequest() = default;
    ~HttpRequest() override = default;
    static HttpRequest* create();

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    // The body, copied.
    void setRequestData(const char* data, std::size_t length);
    const char* getRequestData() const { return _data.empty() ? nullptr : _data.data(); }
    std::size_t getRequestDataSize() const { return _data.size(); }

    // Whole header lines, such as "Content-Type: application/json; charset=utf-8".
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }
    // Untyped data for the caller, never touched by the client.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }

    void setResponseCallback(Ref* target, SEL_HttpResponse selector);
    void setResponseCallback(HttpResponseCallback callback) { _callback = std::move(callback); }
    Ref* getTarget() const { return _target; }
    SEL_HttpResponse getSelector() const { return _selector; }
    const HttpResponseCallback& getCallback() const { return _callback; }

private:
    Type _type = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _data;
    std::vector<std::string> _headers;
    std::string _tag;
    void* _userData = nullptr;
    Ref* _target = nullptr;
    SEL_HttpResponse _selector = nullptr;
    HttpResponseCallback _callback;
};

} // namespace stage

#define httpresponse_selector(S) static_cast<stage::SEL_HttpResponse>(&S)
