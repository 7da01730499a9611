// The picture downloads: a queue of pictures asked for by FileDownload
// sprites, fetched two at a time in the order they were asked for, each saved
// as a JPEG file in the writable directory and announced under its name. A
// picture already queued is not asked for twice; a failed one is dropped (its
// sprites keep their placeholder) and not retried until a new sprite asks.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "engine/render/Image.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "social/FileDownload.h"
#include "social/SocialAdapter.h"
#include "ui/MobileUtils.h"

namespace {

// A picture larger than this is not a profile picture; it is refused unread.
constexpr std::size_t MAX_PICTURE_BYTES = 4 * 1024 * 1024;

// A picture request keeps its queue entry alive until it is answered, so the
// answer can tell whether the entry is still queued.
class ImageHttpRequest : public stage::HttpRequest {
public:
    explicit ImageHttpRequest(ImageQueue* entry) : _entry(entry)
    {
        _entry->retain();
        setUserData(entry);
    }
    ~ImageHttpRequest() override { _entry->release(); }

private:
    ImageQueue* _entry;
};

} // namespace

void SocialAdapter::downloadImage(stage::Ref* object)
{
    auto* message = dynamic_cast<SocialMessage*>(object);
    auto* sprite = message ? dynamic_cast<FileDownload*>(message->getMessageContent()) : nullptr;
    if (!sprite) {
        STAGE_LOG_WARN("SocialAdapter::downloadImage: the request names no picture sprite");
        return;
    }
    const std::string& name = sprite->getMessageId();
    // The name becomes a file name: the same rule as for the ids it is made of.
    if (!MobileUtils::isSafeFileId(name)) {
        STAGE_LOG_WARN("SocialAdapter::downloadImage: picture name refused (only letters, digits and _ are allowed)");
        return;
    }
    if (sprite->getUrl().empty()) {
        STAGE_LOG_WARN("SocialAdapter::downloadImage: picture %s has no address", name.c_str());
        return;
    }
    for (ImageQueue* entry : _imageQueue) {
        if (entry->getMessageId() == name) {
            STAGE_LOG("Downloading:%s", name.c_str());
            return;
        }
    }
    ImageQueue* entry = ImageQueue::create(sprite->getUrl(), name, sprite->getDimension());
    if (!entry) return;
    _imageQueue.pushBack(entry);
    kickDownload();
}

void SocialAdapter::removeNullOrDownloadedImage()
{
    std::vector<ImageQueue*> finished;
    for (ImageQueue* entry : _imageQueue) {
        if (entry->getIsDownloaded()) finished.push_back(entry);
    }
    for (ImageQueue* entry : finished) _imageQueue.eraseObject(entry);
}

void SocialAdapter::kickDownload()
{
    removeNullOrDownloadedImage();
    if (_downloadsInFlight >= MAX_DOWNLOADS_IN_FLIGHT || _imageQueue.empty()) return;
    ImageQueue* next = nullptr;
    for (ImageQueue* entry : _imageQueue) {
        if (!entry->getIsDownloading()) {
            next = entry;
            break;
        }
    }
    if (!next) return;
    next->setIsDownloading(true);
    ++_downloadsInFlight;
    STAGE_LOG("Begin Download:%s, _dCount:%d", next->getMessageId().c_str(), _downloadsInFlight);

    auto* request = new ImageHttpRequest(next);
    request->setUrl(next->getUrl());
    request->setRequestType(Type::GET);
    request->setResponseCallback(this, httpresponse_selector(SocialAdapter::onImageRequestCompleted));
    request->setTag(DOWNLOAD_IMG_TAG);
    stage::HttpClient* client = stage::HttpClient::getInstance();
    client->setTimeoutForConnect(CONNECT_TIMEOUT_S);
    client->setTimeoutForRead(READ_TIMEOUT_S);
    client->send(request);
    request->release();
}

void SocialAdapter::onImageRequestCompleted(stage::HttpClient*, stage::HttpResponse* response)
{
    stage::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (!request || request->getTag() != DOWNLOAD_IMG_TAG) return;
    auto* entry = static_cast<ImageQueue*>(request->getUserData());
    const auto finishOne = [this] { _downloadsInFlight = std::max(0, _downloadsInFlight - 1); };
    if (!entry) {
        finishOne();
        kickDownload();
        return;
    }
    if (!_imageQueue.contains(entry)) {
        // Its queue entry is gone, but the download it held has ended.
        finishOne();
        kickDownload();
        return;
    }

    const std::string& name = entry->getMessageId();
    bool saved = false;
    if (!response->isSucceed()) {
        STAGE_LOG_WARN("SocialAdapter: picture %s not downloaded (HTTP status %ld); the placeholder stays",
                       name.c_str(), response->getResponseCode());
    } else if (response->getResponseData()->size() > MAX_PICTURE_BYTES) {
        STAGE_LOG_WARN("SocialAdapter: picture %s of %zu bytes refused", name.c_str(),
                       response->getResponseData()->size());
    } else {
        const std::vector<char>& body = *response->getResponseData();
        stage::Image* image = stage::Image::create();
        if (!image->initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size(), name)) {
            STAGE_LOG_WARN("SocialAdapter: picture %s is not an image; the placeholder stays", name.c_str());
        } else if (!image->saveToFile(MobileUtils::getFilePath(name))) {
            STAGE_LOG_WARN("SocialAdapter: picture %s cannot be saved; the placeholder stays", name.c_str());
        } else {
            saved = true;
        }
    }
    entry->setIsDownloaded(true);
    finishOne();
    // Kept in a local: the post may reach code that empties the queue.
    const std::string announced = name;
    if (saved) stage::NotificationCenter::getInstance()->postNotification(announced);
    kickDownload();
}
