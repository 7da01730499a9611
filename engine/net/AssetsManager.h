#pragma once
// Brings downloaded content up to date: reads a version file from the server
// and, when its version differs from the one stored with the content,
// downloads the package (a zip) and unpacks it into the storage directory.
//
// A package is applied whole or not at all: it is unpacked into a temporary
// directory first and refused if any entry would land outside the storage
// directory (an absolute path, a "..", a link) or fails to unpack; only then is
// it moved into place, and the new version is stored last. A refused or
// failed update leaves the previous content and version as they were.
//
// Transfers run on a worker thread; the delegate hears of progress, errors and
// success on the game thread, during the frame's scheduler step.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Ref.h"

namespace stage {

class AssetsManagerDelegateProtocol;

class AssetsManager : public Ref {
public:
    enum ErrorCode {
        // The storage directory or a file in it could not be written.
        CREATE_FILE = 0,
        // The version file or the package could not be fetched.
        NETWORK = 1,
        // The server's version is the one already stored.
        NO_NEW_VERSION = 2,
        // The package is not a zip that unpacks safely.
        UNCOMPRESS = 3,
    };

    // Any argument may be empty (or null) and set later.
    AssetsManager(const char* packageUrl = nullptr, const char* versionFileUrl = nullptr,
                  const char* storagePath = nullptr);
    ~AssetsManager() override;
    static AssetsManager* create(const char* packageUrl, const char* versionFileUrl, const char* storagePath);

    void setDelegate(AssetsManagerDelegateProtocol* delegate) { _delegate = delegate; }
    AssetsManagerDelegateProtocol* getDelegate() const { return _delegate; }

    void setPackageUrl(const char* url) { _packageUrl = url ? url : ""; }
    const std::string& getPackageUrl() const { return _packageUrl; }
    void setVersionFileUrl(const char* url) { _versionFileUrl = url ? url : ""; }
    const std::string& getVersionFileUrl() const { return _versionFileUrl; }
    void setStoragePath(const char* path) { _storagePath = path ? path : ""; }
    const std::string& getStoragePath() const { return _storagePath; }
    // Bounds reaching the server, in seconds (0: libcurl's default).
    void setConnectionTimeout(unsigned seconds) { _connectionTimeout = seconds; }
    unsigned getConnectionTimeout() const { return _connectionTimeout; }

    // The version stored with the content, or "" before the first update.
    std::string getVersion() const;
    // Forgets the stored version, so that the next update downloads again.
    void deleteVersion();

    // Fetches the version file and tells whether it differs from the stored
    // one. Blocks the caller for the transfer (at most the connection time-out
    // plus the read bound); a failure or an unchanged version also reaches the
    // delegate as an error.
    bool checkUpdate();
    // Starts the whole update on the worker. Ignored while one is running.
    void update();
    bool isUpdating() const { return _updating; }

    // The version file kept in the storage directory.
    static constexpr const char* VERSION_FILE_NAME = ".assets-version";

    struct Shared;

private:
    void startWorker(bool download);
    void finish();

    AssetsManagerDelegateProtocol* _delegate = nullptr;
    std::string _packageUrl;
    std::string _versionFileUrl;
    std::string _storagePath;
    unsigned _connectionTimeout = 0;
    bool _updating = false;
    std::shared_ptr<Shared> _shared;
    std::thread _worker;
};

// What the game hears of an update; every call comes on the game thread.
class AssetsManagerDelegateProtocol {
public:
    virtual ~AssetsManagerDelegateProtocol() = default;
    virtual void onError(AssetsManager::ErrorCode errorCode) { (void)errorCode; }
    // 0 to 100, while the package downloads.
    virtual void onProgress(int percent) { (void)percent; }
    virtual void onSuccess() {}
};

} // namespace stage
