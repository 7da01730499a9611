/*
 * Shows a placeholder picture, then swaps in the cached one once its file exists. The file id and
 * dimension give a message id, which is both the cache file's name and the notification the sprite
 * observes. Displaying either schedules a refresh from the file, or observes that name and posts a
 * download request. When the notification comes, a sprite still in the running scene schedules the
 * same refresh. The id and dimension must be set before the message id is built, and the message
 * id before displaying.
 */
#include "social/FileDownload.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "platform/NotificationNames.h"
#include "platform/SocialMessage.h"
#include "ui/MobileUtils.h"

using stage::NotificationCenter;

namespace {

const char* const REFRESH_KEY = "FileDownload::refresh";

} // namespace

FileDownload* FileDownload::create(const std::string& placeholder)
{
    auto* sprite = new FileDownload();
    if (!sprite->initWithPlaceholder(placeholder)) {
        // Not yet autoreleased here, so a failed sprite is deleted directly.
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

FileDownload* FileDownload::create(const std::string& placeholder, const std::string& fileId, const std::string& url,
                                   const stage::Size& dimension)
{
    FileDownload* sprite = create(placeholder);
    if (!sprite) return nullptr;
    sprite->setFileId(fileId);
    sprite->setUrl(url);
    sprite->setDimension(dimension);
    sprite->setMessageIdIfHas();
    return sprite;
}

FileDownload::~FileDownload()
{
    removeRefreshListeners();
}

bool FileDownload::initWithPlaceholder(const std::string& placeholder)
{
    _initImage = placeholder;
    // A missing placeholder leaves an empty sprite: the picture can still
    // arrive and show.
    if (placeholder.empty() || !initWithFile(placeholder)) {
        STAGE_LOG_WARN("FileDownload: placeholder \"%s\" cannot be shown", placeholder.c_str());
        if (!init()) return false;
    }
    setTag(DEFAULT_TAG);
    return true;
}

// Built from the current id and dimension, so it must run again after either changes. Id "42" at
// 64.9 by 64 gives "avatar__42_64x64"; the second underscore comes from the format. The old name
// is cleared first, so a refused id leaves none behind.
void FileDownload::setMessageIdIfHas()
{
    _messageId.clear();
    if (_fileId.empty()) return;
    if (!MobileUtils::isSafeFileId(_fileId)) {
        STAGE_LOG_WARN("FileDownload: picture id refused (only letters, digits and _ are allowed); the "
                       "placeholder stays");
        return;
    }
    char name[256];
    std::snprintf(name, sizeof name, "%s_%s_%dx%d", MESSAGE_ID_PREFIX, _fileId.c_str(),
                  static_cast<int>(_dimension.width), static_cast<int>(_dimension.height));
    _messageId = name;
}

std::string FileDownload::getCacheFilePath() const
{
    return _messageId.empty() ? std::string() : MobileUtils::getFilePath(_messageId);
}

void FileDownload::display()
{
    if (_messageId.empty()) return;
    if (MobileUtils::isFileExists(getCacheFilePath())) {
        scheduleOnce([this](float) { refresh(); }, REFRESH_DELAY_SECONDS, REFRESH_KEY);
        return;
    }
    // Observing comes before asking, so an answer posted while the request is being handled is
    // still heard.
    addRefreshListeners();
    NotificationCenter::getInstance()->postNotification(
        DOWNLOAD_IMAGE_MESSAGE, SocialMessage::create(SOCIAL_MESSAGE_DOWNLOAD_REQUEST, this));
}

void FileDownload::refreshFromNotify(stage::Ref*)
{
    if (!MobileUtils::appearInScene(this)) return;
    scheduleOnce([this](float) { refresh(); }, REFRESH_DELAY_SECONDS, REFRESH_KEY);
}

void FileDownload::refresh()
{
    const std::string path = getCacheFilePath();
    if (path.empty()) return;
    showFile(path);
}

void FileDownload::refreshInitImage()
{
    if (!_initImage.empty()) showFile(_initImage);
}

void FileDownload::showFile(const std::string& path)
{
    stage::Texture2D* texture = stage::TextureCache::getInstance()->addImage(path);
    if (!texture) {
        STAGE_LOG_WARN("FileDownload: picture \"%s\" cannot be read; what is shown stays", path.c_str());
        return;
    }
    setVisible(true);
    setTexture(texture);
    // The shown region is reset to the whole new texture, whose size may differ from that of the
    // picture before it.
    setTextureRect(stage::Rect(stage::Vec2::ZERO, texture->getContentSize()));
}

void FileDownload::addRefreshListeners()
{
    // A second call for the same name adds no second observer; a changed name replaces the old
    // subscription.
    if (_messageId.empty() || _listenedId == _messageId) return;
    removeRefreshListeners();
    NotificationCenter::getInstance()->addObserver(this, callfuncO_selector(FileDownload::refreshFromNotify),
                                                   _messageId);
    _listenedId = _messageId;
}

void FileDownload::removeRefreshListeners()
{
    if (_listenedId.empty()) return;
    // Removal goes by the name registered, since the message id may have changed since.
    NotificationCenter::getInstance()->removeObserver(this, _listenedId);
    _listenedId.clear();
}
