/*
 * Creates autoreleased requests, copies their bodies (no data or no length empties the body) and
 * stores the callback target without retaining it, which is left to HttpClient::send().
 */
#include "engine/net/HttpRequest.h"

namespace stage {

HttpRequest* HttpRequest::create()
{
    HttpRequest* request = new HttpRequest();
    request->autorelease();
    return request;
}

void HttpRequest::setRequestData(const char* data, std::size_t length)
{
    if (!data || length == 0) {
        _data.clear();
        return;
    }
    _data.assign(data, data + length);
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    _target = target;
    _selector = selector;
}

} // namespace stage
