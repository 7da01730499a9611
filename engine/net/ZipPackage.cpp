/*
 * Unpacks a zip in two passes over its entries. The first turns each name into a clean relative
 * path with safeRelativePath() and refuses the archive on a bad name, a link, a special file or a
 * repeated file, before anything is written. The second creates the directories and copies the
 * contents in blocks, stopping at the first failure. A refusal returns false with the reason in
 * error.
 */
#include "engine/net/ZipPackage.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace stage {

namespace {

constexpr std::size_t COPY_BUFFER_BYTES = 64 * 1024;

struct ZipCloser {
    // zip_discard() closes the archive without writing anything back, and has no failure to
    // report, unlike zip_close().
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

} // namespace

std::string ZipPackage::safeRelativePath(const std::string& entryName)
{
    if (entryName.empty() || entryName.front() == '/' || entryName.find('\\') != std::string::npos ||
        entryName.find('\0') != std::string::npos) {
        return "";
    }
    std::string clean;
    std::size_t start = 0;
    // The test is <= so that the piece after the last slash is also visited. For "a/" the pieces
    // are "a" and an empty one, which is skipped, and the result is "a".
    while (start <= entryName.size()) {
        std::size_t slash = entryName.find('/', start);
        if (slash == std::string::npos) slash = entryName.size();
        const std::string part = entryName.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        // Refused even where it would stay inside: "x/../y" gives no path, not "y".
        if (part == "..") return "";
        // A drive name ("C:") would make the path absolute elsewhere.
        if (clean.empty() && part.back() == ':') return "";
        if (!clean.empty()) clean += '/';
        clean += part;
    }
    return clean;
}

bool ZipPackage::unpack(const std::string& zipPath, const std::string& directory, std::string& error)
{
    int openError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        error = "not a readable zip (" + zipErrorText(openError) + ")";
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) {
        error = "cannot list the zip's entries";
        return false;
    }

    // Check every entry before writing anything.
    struct Entry {
        zip_uint64_t index;
        std::string path;
        bool directory;
    };
    std::vector<Entry> entries;
    std::set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        if (!rawName) {
            error = "an entry has no name";
            return false;
        }
        const std::string name = rawName;
        const std::string path = safeRelativePath(name);
        // Names that clean to nothing, such as "./", are refused here too.
        if (path.empty()) {
            error = "the entry \"" + name + "\" would land outside the storage directory";
            return false;
        }
        const bool isDirectory = name.back() == '/';
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // For Unix archives the upper 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF,
            // octal 120777, whose type bits are S_IFLNK. A type of 0 means that none was recorded
            // and is let through.
            const mode_t mode = static_cast<mode_t>(attributes >> 16);
            const mode_t kind = mode & S_IFMT;
            if (kind == S_IFLNK) {
                error = "the entry \"" + name + "\" is a link";
                return false;
            }
            if (kind != 0 && kind != S_IFREG && kind != S_IFDIR) {
                error = "the entry \"" + name + "\" is not a file";
                return false;
            }
        }
        // Cleaned paths are compared, so "a//b" and "a/b" clash. Directories may repeat, since
        // creating one that exists is no error.
        if (!isDirectory && !seen.insert(path).second) {
            error = "the entry \"" + name + "\" appears twice";
            return false;
        }
        entries.push_back({index, path, isDirectory});
    }

    namespace fs = std::filesystem;
    const fs::path root(directory);
    std::vector<char> buffer(COPY_BUFFER_BYTES);
    for (const Entry& entry : entries) {
        const fs::path target = root / entry.path;
        std::error_code code;
        // Files need no directory entry of their own: missing parents are made here.
        fs::create_directories(entry.directory ? target : target.parent_path(), code);
        if (code) {
            error = "cannot create the directory for \"" + entry.path + "\": " + code.message();
            return false;
        }
        if (entry.directory) continue;

        zip_file_t* file = zip_fopen_index(archive.get(), entry.index, 0);
        if (!file) {
            error = "cannot open the entry \"" + entry.path + "\": " + zip_strerror(archive.get());
            return false;
        }
        FILE* out = std::fopen(target.c_str(), "wb");
        if (!out) {
            zip_fclose(file);
            error = "cannot write \"" + entry.path + "\"";
            return false;
        }
        bool ok = true;
        while (true) {
            // libzip checks the entry's checksum when it reaches the end.
            const zip_int64_t read = zip_fread(file, buffer.data(), buffer.size());
            if (read < 0) {
                error = "the entry \"" + entry.path + "\" is damaged: " + zip_file_strerror(file);
                ok = false;
                break;
            }
            if (read == 0) break;
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(read), out) != static_cast<std::size_t>(read)) {
                error = "cannot write \"" + entry.path + "\"";
                ok = false;
                break;
            }
        }
        zip_fclose(file);
        // fclose() comes first in the test so that the file is closed in every case. It can report
        // a write that failed only when the last buffer was flushed; the ok check keeps an earlier
        // error text.
        if (std::fclose(out) != 0 && ok) {
            error = "cannot write \"" + entry.path + "\"";
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

} // namespace stage
