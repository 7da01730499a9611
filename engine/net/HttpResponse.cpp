/*
 * Holds a reference to the request from construction to destruction; a null request is accepted.
 */
#include "engine/net/HttpResponse.h"

#include "engine/net/HttpRequest.h"

namespace stage {

HttpResponse::HttpResponse(HttpRequest* request) : _request(request)
{
    if (_request) _request->retain();
}

HttpResponse::~HttpResponse()
{
    if (_request) _request->release();
}

} // namespace stage
