#pragma once
// One picture download waiting in (or running from) the adapter's queue: the
// address, the picture's name (its cache file and its notification) and the
// size asked for. It goes from waiting to downloading to downloaded, and is
// dropped from the queue at the next start of a download.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

class ImageQueue : public stage::Ref {
public:
    static ImageQueue* create(const std::string& url, const std::string& messageId, const stage::Size& dimension);
    ~ImageQueue() override = default;
    virtual bool init();

    const std::string& getUrl() const { return _url; }
    void setUrl(const std::string& url) { _url = url; }
    const std::string& getMessageId() const { return _messageId; }
    void setMessageId(const std::string& id) { _messageId = id; }
    const stage::Size& getDimension() const { return _dimension; }
    void setDimension(const stage::Size& size) { _dimension = size; }
    // A request for it is in flight.
    bool getIsDownloading() const { return _downloading; }
    void setIsDownloading(bool downloading) { _downloading = downloading; }
    // Finished: saved, or failed and dropped (never retried from this entry).
    bool getIsDownloaded() const { return _downloaded; }
    void setIsDownloaded(bool downloaded) { _downloaded = downloaded; }

private:
    ImageQueue() = default;

    std::string _url;
    std::string _messageId;
    stage::Size _dimension;
    bool _downloading = false;
    bool _downloaded = false;
};
