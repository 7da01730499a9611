#pragma once
// A friend's (or the player's) picture: a sprite that shows a packaged
// placeholder until the picture is in the file cache of the writable
// directory, then the picture. The first sprite that needs a picture asks the
// adapter to download it; every sprite waiting for that picture hears of it
// by a notification named after it, and shows it if it is still in the
// running scene. A picture once saved is shown from its file, with no new
// download.
#include <string>

#include "engine/core/Geometry.h"
#include "engine/scene/Sprite.h"

class FileDownload : public stage::Sprite {
public:
    // The tag a picture sprite carries unless its owner gives it another: a
    // sprite must carry a tag to be found in the running scene when its
    // picture arrives.
    static constexpr int DEFAULT_TAG = 0x5A7A;
    // How long after its picture is known a sprite shows it.
    static constexpr float REFRESH_DELAY_SECONDS = 0.01f;
    static constexpr const char* MESSAGE_ID_PREFIX = "avatar_";

    // A sprite of the placeholder; the caller sets the file id, url and
    // dimension, then calls setMessageIdIfHas and display.
    static FileDownload* create(const std::string& placeholder);
    // The same in one call, message id included (display is left to the caller).
    static FileDownload* create(const std::string& placeholder, const std::string& fileId, const std::string& url,
                                const stage::Size& dimension);
    ~FileDownload() override;

    // The picture's name, "avatar__<file id>_<W>x<H>" (the size truncated to
    // whole pixels). Left empty, with a log line, when the file id holds
    // anything but letters, digits and "_", so no path or address is ever
    // built from it.
    void setMessageIdIfHas();

    // Heard when the picture was saved: shown if this sprite is in the
    // running scene, else left as it is.
    virtual void refreshFromNotify(stage::Ref* sender);
    // Shows the cached picture (the placeholder stays when it cannot be read).
    virtual void refresh();
    // The cached picture when there is one (shown a moment later); otherwise
    // waits for it and asks for its download.
    virtual void display();
    // Shows the placeholder again.
    virtual void refreshInitImage();

    virtual const std::string& getInitImage() const { return _initImage; }
    virtual void setInitImage(const std::string& image) { _initImage = image; }
    virtual const std::string& getFileId() const { return _fileId; }
    virtual void setFileId(const std::string& id) { _fileId = id; }
    virtual const std::string& getUrl() const { return _url; }
    virtual void setUrl(const std::string& url) { _url = url; }
    virtual const std::string& getMessageId() const { return _messageId; }
    virtual void setMessageId(const std::string& id) { _messageId = id; }
    virtual const stage::Size& getDimension() const { return _dimension; }
    virtual void setDimension(const stage::Size& size) { _dimension = size; }

    void addRefreshListeners();
    void removeRefreshListeners();
    // The cache file of this sprite's picture; "" without a message id.
    std::string getCacheFilePath() const;

private:
    FileDownload() = default;
    bool initWithPlaceholder(const std::string& placeholder);
    void showFile(const std::string& path);

    std::string _initImage;
    std::string _fileId;
    std::string _url;
    std::string _messageId;
    stage::Size _dimension;
    // The name this sprite observes; "" when it observes none.
    std::string _listenedId;
};
