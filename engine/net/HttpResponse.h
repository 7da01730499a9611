#pragma once
// The answer to an HttpRequest, handed to its callback on the game thread.
//
// Succeeded means the exchange completed (no transport error, no time-out)
// and the server answered with a status from 200 to 299; any other status is
// a failure that still carries its code and body.
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace stage {

class HttpRequest;

class HttpResponse : public Ref {
public:
    // Retains the request for as long as the response lives.
    explicit HttpResponse(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceed() const { return _succeeded; }
    // The HTTP status, or 0 when no answer arrived.
    long getResponseCode() const { return _responseCode; }
    std::vector<char>* getResponseData() { return &_data; }
    const std::vector<char>& getResponseData() const { return _data; }
    std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }
    // The raw header block of the answer.
    const std::vector<char>& getResponseHeader() const { return _header; }
    // Why the request failed; "" on success.
    const char* getErrorBuffer() const { return _error.c_str(); }

    void setSucceed(bool succeeded) { _succeeded = succeeded; }
    void setResponseCode(long code) { _responseCode = code; }
    void setResponseData(std::vector<char> data) { _data = std::move(data); }
    void setResponseHeader(std::vector<char> header) { _header = std::move(header); }
    void setErrorBuffer(const std::string& error) { _error = error; }

private:
    HttpRequest* _request = nullptr;
    bool _succeeded = false;
    long _responseCode = 0;
    std::vector<char> _data;
    std::vector<char> _header;
    std::string _error;
};

} // namespace stage
