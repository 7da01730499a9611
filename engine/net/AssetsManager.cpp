/*
 * Fetches a version string and, when it differs from the stored one, downloads, unpacks and
 * installs a package. checkUpdate does only the version step, on the calling thread; update runs
 * the whole chain on a worker that works from copies of the settings and never touches the manager
 * directly. Results travel back through postToGame, which queues functions on the scheduler and
 * drops them if the manager is gone by then. The Shared block links the two sides: it carries the
 * cancel flag to the transfers and the manager's address to the queued functions. update takes a
 * reference on the manager, and finish, posted last on each outcome, gives it back.
 */
#include "engine/net/AssetsManager.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/net/CurlSupport.h"
#include "engine/net/ZipPackage.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

namespace stage {

namespace fs = std::filesystem;

namespace {

// A transfer that receives nothing for this long is dropped.
constexpr long STALL_TIMEOUT_SECONDS = 30;
// A version file is a short string; anything larger is not one.
constexpr std::size_t MAX_VERSION_FILE_BYTES = 64 * 1024;

// Work directories inside the storage directory (so that moving files into
// place is a rename on one file system). Package entries may not use them.
constexpr const char* DOWNLOAD_DIR = ".assets-download";
constexpr const char* UNPACK_DIR = ".assets-unpack";
// Holds replaced files under their relative paths, so that a failed update can rename them back.
constexpr const char* BACKUP_DIR = ".assets-backup";

} // namespace

// Owned jointly by the manager, the transfers and the queued functions, so it outlives the manager
// for as long as any of them still needs it.
struct AssetsManager::Shared {
    // Set on the game thread when the manager goes away; read by transfers.
    std::atomic<bool> cancelled{false};
    // Game thread only: null once the manager is gone, so a late delivery
    // finds no manager instead of a freed one.
    AssetsManager* owner = nullptr;
    // Set on the game thread before a transfer starts. checkUpdate and update both return early
    // while an update runs, so the worker never sees it change.
    Scheduler* scheduler = nullptr;
};

namespace {

// Callable from any thread. The owner is tested inside the queued function, not here, because only
// the game thread may read it and the manager may go away between queueing and running. Without a
// scheduler the work is dropped.
void postToGame(const std::shared_ptr<AssetsManager::Shared>& shared, std::function<void(AssetsManager*)> work)
{
    if (!shared->scheduler) return;
    shared->scheduler->performFunctionInMainThread([shared, work = std::move(work)] {
        if (shared->owner) work(shared->owner);
    });
}

} // namespace

namespace {

// State for one transfer, passed to the libcurl callbacks as their user pointer. Exactly one of
// file and text is set; file selects writeFile and also turns on progress reports.
struct TransferContext {
    std::shared_ptr<AssetsManager::Shared> shared;
    std::FILE* file = nullptr;
    std::string* text = nullptr;
    bool tooLarge = false;
    int lastPercent = -1;
};

std::size_t writeText(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* context = static_cast<TransferContext*>(user);
    // Checked before appending, so the text never exceeds 65536 bytes: with 65000 stored, a block
    // of 1000 is refused. Returning 0 for a non-empty block makes libcurl abort the transfer.
    if (context->text->size() + size * count > MAX_VERSION_FILE_BYTES) {
        context->tooLarge = true;
        return 0;
    }
    context->text->append(data, size * count);
    return size * count;
}

std::size_t writeFile(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* context = static_cast<TransferContext*>(user);
    return std::fwrite(data, size, count, context->file);
}

int onTransferProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* context = static_cast<TransferContext*>(user);
    // A non-zero return makes libcurl abort, which is how the manager's destructor stops a running
    // transfer.
    if (context->shared->cancelled) return 1;
    if (context->file && total > 0) {
        // 50 of 200 bytes gives 25. The total is 0 while the size is unknown, hence the test
        // above. Repeats are skipped to avoid flooding the scheduler, and 100 is left for update
        // to post once the file is closed.
        const int percent = static_cast<int>(now * 100 / total);
        if (percent != context->lastPercent && percent < 100) {
            context->lastPercent = percent;
            postToGame(context->shared, [percent](AssetsManager* manager) {
                if (manager->getDelegate()) manager->getDelegate()->onProgress(percent);
            });
        }
    }
    return 0;
}

// Runs one GET into the context's text or file. "" on success, else why not.
std::string fetch(const std::string& url, unsigned connectTimeout, TransferContext& context)
{
    initCurlOnce();
    CURL* easy = curl_easy_init();
    if (!easy) return "cannot start the transfer";
    char errorBuffer[CURL_ERROR_SIZE] = {};
    applyCommonCurlOptions(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    if (connectTimeout > 0) curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connectTimeout));
    // Together with the next option: a transfer averaging under 1 byte per second for 30 seconds
    // is aborted.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, STALL_TIMEOUT_SECONDS);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, context.file ? writeFile : writeText);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &context);
    // libcurl skips the progress callback unless this is 0, and cancelling depends on that
    // callback.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onTransferProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &context);
    const CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    // Tested before the libcurl code, because the refused write also shows up there as a general
    // write error.
    if (context.tooLarge) return "the answer is too large";
    // libcurl may leave the buffer empty, in which case the generic text for the code is used.
    if (code != CURLE_OK) return errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    // An error page may already have been written to the text or file by now, so callers must use
    // the content only when the result is empty.
    if (status < 200 || status > 299) return "HTTP status " + std::to_string(status);
    return "";
}

std::string trimmed(const std::string& text)
{
    const char* space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return "";
    // " 1.2\r\n" has first 1 and last 3, so the length is 3 and the result "1.2".
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

std::string readStoredVersion(const std::string& storage)
{
    std::ifstream in(fs::path(storage) / AssetsManager::VERSION_FILE_NAME, std::ios::binary);
    // A missing file reads as an empty version. Callers reject an empty server version first, so
    // the two can never match and the first update goes ahead.
    if (!in) return "";
    std::stringstream text;
    text << in.rdbuf();
    return trimmed(text.str());
}

bool isReservedName(const std::string& firstPart)
{
    // Only the first path part is compared, so the same names deeper in a package are allowed.
    return firstPart == DOWNLOAD_DIR || firstPart == UNPACK_DIR || firstPart == BACKUP_DIR ||
           firstPart == AssetsManager::VERSION_FILE_NAME;
}

// Moves every file unpacked under `source` to the same place under `storage`,
// keeping each file it replaces under `backup`, then runs `commit`. On any
// failure every step is undone, so the storage directory is as it was.
bool moveIntoPlace(const fs::path& source, const fs::path& storage, const fs::path& backup,
                   const std::function<bool()>& commit, std::string& error, bool& packageAtFault)
{
    packageAtFault = false;
    struct Step {
        fs::path target;
        fs::path saved;  // empty when nothing was replaced
    };
    std::vector<Step> done;
    std::vector<fs::path> createdDirectories;
    std::error_code code;

    // Runs newest step first. Files go before directories, and inner directories before outer
    // ones, because fs::remove deletes a directory only when it is empty. Errors are ignored so
    // that one failed step does not stop the rest.
    auto undo = [&] {
        std::error_code ignored;
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            fs::remove(it->target, ignored);
            if (!it->saved.empty()) fs::rename(it->saved, it->target, ignored);
        }
        for (auto it = createdDirectories.rbegin(); it != createdDirectories.rend(); ++it) {
            fs::remove(*it, ignored);
        }
    };

    std::vector<fs::path> files;
    // The complete list is made and checked before anything moves, so these refusals need no undo
    // and the tree is not changed while being walked.
    for (fs::recursive_directory_iterator it(source, code), end; !code && it != end; it.increment(code)) {
        // symlink_status does not follow links, so a link is seen as a link and refused, even when
        // it points to a regular file.
        const fs::file_status status = it->symlink_status();
        if (fs::is_regular_file(status)) {
            files.push_back(fs::relative(it->path(), source));
        } else if (!fs::is_directory(status)) {
            error = "the unpacked \"" + it->path().string() + "\" is not a file";
            packageAtFault = true;
            return false;
        }
    }
    if (code) {
        error = "cannot list the unpacked package: " + code.message();
        return false;
    }
    for (const fs::path& relative : files) {
        if (isReservedName(relative.begin()->string())) {
            error = "the package writes over the updater's own \"" + relative.begin()->string() + "\"";
            packageAtFault = true;
            return false;
        }
    }

    for (const fs::path& relative : files) {
        const fs::path target = storage / relative;
        // Walk the parents: each must be a real directory inside the storage
        // directory (never a link out of it), made here when missing.
        fs::path parent = storage;
        for (const fs::path& part : relative.parent_path()) {
            parent /= part;
            const fs::file_status status = fs::symlink_status(parent, code);
            if (fs::is_directory(status)) continue;
            if (fs::exists(status)) {
                error = "\"" + parent.string() + "\" is in the way of the package";
                packageAtFault = true;
                undo();
                return false;
            }
            if (!fs::create_directory(parent, code) || code) {
                error = "cannot create \"" + parent.string() + "\"";
                undo();
                return false;
            }
            // Recorded only when made here, so undo leaves directories that existed before.
            createdDirectories.push_back(parent);
        }
        Step step{target, {}};
        const fs::file_status existing = fs::symlink_status(target, code);
        if (fs::is_directory(existing)) {
            error = "the directory \"" + target.string() + "\" is in the way of the package";
            packageAtFault = true;
            undo();
            return false;
        }
        if (fs::exists(existing)) {
            // The relative path is kept in the backup, so files with the same name in different
            // directories do not collide.
            step.saved = backup / relative;
            fs::create_directories(step.saved.parent_path(), code);
            // This overwrites the result of create_directories; if the backup directory could not
            // be made, the rename fails too and the check below catches both.
            fs::rename(target, step.saved, code);
            if (code) {
                error = "cannot move \"" + target.string() + "\" aside: " + code.message();
                undo();
                return false;
            }
        }
        fs::rename(source / relative, target, code);
        if (code) {
            // This step is not in done yet, so undo would not restore its saved file; it is put
            // back here first.
            if (!step.saved.empty()) {
                std::error_code ignored;
                fs::rename(step.saved, target, ignored);
            }
            error = "cannot move \"" + target.string() + "\" into place: " + code.message();
            undo();
            return false;
        }
        done.push_back(step);
    }

    // The version is part of the update: when it cannot be stored, the
    // content goes back to what it was.
    if (!commit()) {
        error = "cannot store the new version";
        undo();
        return false;
    }
    return true;
}

// Used before an update to clear what an interrupted run left, and after it on success or failure.
// It must not run while moveIntoPlace is working, since the backup holds the only copy of the
// replaced files.
void removeWorkDirectories(const fs::path& storage)
{
    std::error_code ignored;
    fs::remove_all(storage / DOWNLOAD_DIR, ignored);
    fs::remove_all(storage / UNPACK_DIR, ignored);
    fs::remove_all(storage / BACKUP_DIR, ignored);
}

} // namespace

AssetsManager::AssetsManager(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
    : _packageUrl(packageUrl ? packageUrl : ""),
      _versionFileUrl(versionFileUrl ? versionFileUrl : ""),
      _storagePath(storagePath ? storagePath : "")
{
}

AssetsManager* AssetsManager::create(const char* packageUrl, const char* versionFileUrl, const char* storagePath)
{
    auto* manager = new AssetsManager(packageUrl, versionFileUrl, storagePath);
    manager->autorelease();
    return manager;
}

AssetsManager::~AssetsManager()
{
    if (_shared) {
        // Functions still queued will find no owner and do nothing; the flag then aborts a
        // transfer in progress, so the join does not wait for a whole download. The join is
        // required, because destroying a joinable std::thread ends the program.
        _shared->owner = nullptr;
        _shared->cancelled = true;
    }
    if (_worker.joinable()) _worker.join();
}

std::string AssetsManager::getVersion() const
{
    return _storagePath.empty() ? std::string() : readStoredVersion(_storagePath);
}

void AssetsManager::deleteVersion()
{
    if (_storagePath.empty()) return;
    std::error_code ignored;
    // The content files stay. With no version file the stored version reads as empty, which
    // differs from any version the server can give.
    fs::remove(fs::path(_storagePath) / VERSION_FILE_NAME, ignored);
    FileUtils::getInstance()->purgeCachedEntries();
}

bool AssetsManager::checkUpdate()
{
    if (_updating) return false;
    if (!_shared) {
        _shared = std::make_shared<Shared>();
        _shared->owner = this;
    }
    _shared->scheduler = Director::getInstance()->getScheduler();
    if (_versionFileUrl.empty()) {
        STAGE_LOG_WARN("assets: no version file URL");
        // Posted rather than called, so the delegate hears of it in the scheduler step and not
        // from inside checkUpdate. No finish follows, since checkUpdate takes no reference and
        // does not set _updating.
        postToGame(_shared, [](AssetsManager* m) { if (m->_delegate) m->_delegate->onError(NETWORK); });
        return false;
    }
    std::string body;
    TransferContext context;
    context.shared = _shared;
    context.text = &body;
    const std::string failure = fetch(_versionFileUrl, _connectionTimeout, context);
    const std::string version = trimmed(body);
    if (!failure.empty() || version.empty()) {
        STAGE_LOG_WARN("assets: cannot read the version at %s: %s", _versionFileUrl.c_str(),
                       failure.empty() ? "it is empty" : failure.c_str());
        postToGame(_shared, [](AssetsManager* m) { if (m->_delegate) m->_delegate->onError(NETWORK); });
        return false;
    }
    // Versions are compared as text for equality only, not for order: with "1.1" stored, a server
    // offering "1.0" counts as an update.
    if (version == getVersion()) {
        postToGame(_shared, [](AssetsManager* m) { if (m->_delegate) m->_delegate->onError(NO_NEW_VERSION); });
        return false;
    }
    return true;
}

void AssetsManager::update()
{
    if (_updating) return;
    // A finished thread stays joinable until joined, and assigning over a joinable std::thread
    // ends the program.
    if (_worker.joinable()) _worker.join();
    if (!_shared) {
        _shared = std::make_shared<Shared>();
        _shared->owner = this;
    }
    _shared->scheduler = Director::getInstance()->getScheduler();
    _updating = true;
    // Kept alive until the outcome has been delivered.
    retain();

    // The worker gets copies, so the setters may be called on the game thread during an update;
    // new values apply from the next one.
    std::shared_ptr<Shared> shared = _shared;
    const std::string versionUrl = _versionFileUrl;
    const std::string packageUrl = _packageUrl;
    const std::string storage = _storagePath;
    const unsigned timeout = _connectionTimeout;
    _worker = std::thread([shared, versionUrl, packageUrl, storage, timeout] {
        // Used as the last act of the worker on failure. finish runs after the delegate call
        // because it may release the last reference; until then _updating is still true, so an
        // update() made from within onError is ignored.
        auto report = [&](ErrorCode code, const std::string& why) {
            STAGE_LOG_WARN("assets: update failed: %s", why.c_str());
            postToGame(shared, [code](AssetsManager* m) {
                if (m->_delegate) m->_delegate->onError(code);
                m->finish();
            });
        };
        if (versionUrl.empty()) return report(NETWORK, "no version file URL");
        if (storage.empty()) return report(CREATE_FILE, "no storage directory");

        std::string body;
        TransferContext versionContext;
        versionContext.shared = shared;
        versionContext.text = &body;
        std::string failure = fetch(versionUrl, timeout, versionContext);
        const std::string version = trimmed(body);
        if (!failure.empty()) return report(NETWORK, "version file " + versionUrl + ": " + failure);
        if (version.empty()) return report(NETWORK, "the version file " + versionUrl + " is empty");
        if (version == readStoredVersion(storage)) {
            STAGE_LOG("assets: version \"%s\" is already in place", version.c_str());
            postToGame(shared, [](AssetsManager* m) {
                if (m->_delegate) m->_delegate->onError(NO_NEW_VERSION);
                m->finish();
            });
            return;
        }
        if (packageUrl.empty()) return report(NETWORK, "no package URL for version \"" + version + "\"");

        const fs::path root(storage);
        std::error_code code;
        fs::create_directories(root, code);
        removeWorkDirectories(root);
        // Creates the root as well if needed, so the check below also covers a root that could not
        // be made above.
        fs::create_directories(root / DOWNLOAD_DIR, code);
        if (code) return report(CREATE_FILE, "cannot create " + (root / DOWNLOAD_DIR).string());
        const fs::path zipPath = root / DOWNLOAD_DIR / "package.zip";
        TransferContext packageContext;
        packageContext.shared = shared;
        packageContext.file = std::fopen(zipPath.c_str(), "wb");
        if (!packageContext.file) {
            removeWorkDirectories(root);
            return report(CREATE_FILE, "cannot create " + zipPath.string());
        }
        failure = fetch(packageUrl, timeout, packageContext);
        // Closed before the failure check so that the file is released on both paths. The result
        // matters because buffered bytes are flushed here, and a full disk may show up only now.
        const bool closed = std::fclose(packageContext.file) == 0;
        if (!failure.empty()) {
            removeWorkDirectories(root);
            return report(NETWORK, "package " + packageUrl + ": " + failure);
        }
        if (!closed) {
            removeWorkDirectories(root);
            return report(CREATE_FILE, "cannot write " + zipPath.string());
        }
        postToGame(shared, [](AssetsManager* m) {
            if (m->_delegate) m->_delegate->onProgress(100);
        });

        std::string error;
        fs::create_directories(root / UNPACK_DIR, code);
        if (code) {
            removeWorkDirectories(root);
            return report(CREATE_FILE, "cannot create " + (root / UNPACK_DIR).string());
        }
        if (!ZipPackage::unpack(zipPath.string(), (root / UNPACK_DIR).string(), error)) {
            removeWorkDirectories(root);
            return report(UNCOMPRESS, "package " + packageUrl + " refused: " + error);
        }
        // Passed to moveIntoPlace as its commit, so the version is written after the last file is
        // in place and a failed write undoes the moves.
        auto storeVersion = [&] {
            return FileUtils::getInstance()->writeStringToFile(version, (root / VERSION_FILE_NAME).string());
        };
        bool packageAtFault = false;
        if (!moveIntoPlace(root / UNPACK_DIR, root, root / BACKUP_DIR, storeVersion, error, packageAtFault)) {
            removeWorkDirectories(root);
            // A package containing ".assets-backup/x" is at fault and gives UNCOMPRESS; a rename
            // the file system refuses gives CREATE_FILE.
            return report(packageAtFault ? UNCOMPRESS : CREATE_FILE,
                          "package " + packageUrl + " not applied: " + error);
        }
        removeWorkDirectories(root);
        STAGE_LOG_INFO("assets: updated to version \"%s\"", version.c_str());
        // The purge comes before onSuccess so that files looked up inside that callback already
        // resolve to the new content.
        postToGame(shared, [](AssetsManager* m) {
            // Names resolved before the update may now have a downloaded file.
            FileUtils::getInstance()->purgeCachedEntries();
            if (m->_delegate) m->_delegate->onSuccess();
            m->finish();
        });
    });
}

// Runs on the game thread and balances the retain in update. The release comes last because it may
// destroy the manager, so no member may be touched after it.
void AssetsManager::finish()
{
    _updating = false;
    release();
}

} // namespace stage
