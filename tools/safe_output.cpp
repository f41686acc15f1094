/*
 * Writes a file under a temporary name and gives it the real one only once its data is on disk.
 * Create opens the temporary file, the caller writes through file(), and commit flushes, closes
 * and renames. Without a commit, the destructor removes it through discard. An empty temporary_
 * and a null file_ mean nothing is left to clean up.
 */
#include "tools/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quarzblume {

SafeOutput::SafeOutput(std::string path, std::string temporary, std::FILE* file)
    : path_(std::move(path)), temporary_(std::move(temporary)), file_(file)
{
}

std::unique_ptr<SafeOutput> SafeOutput::Create(const std::string& path, std::string& error)
{
    // Beside the destination, so that the final rename stays on one file system.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + ".part-XXXXXX";
    // mkstemp writes the chosen name over the X's, so it needs a modifiable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create a file in " + (folder.empty() ? std::string(".") : folder) + ": " + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; the image gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = std::strerror(errno);
        close(fd);
        unlink(name.data());
        return nullptr;
    }
    return std::unique_ptr<SafeOutput>(new SafeOutput(path, name.data(), file));
}

SafeOutput::~SafeOutput()
{
    discard();
}

bool SafeOutput::commit(std::string& error)
{
    if (!file_) return false;
    // Data reaches the disk before the rename, so the final name never precedes its contents.
    const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // fclose may overwrite errno, so the first failure's cause is kept.
    const int savedErrno = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = "cannot write " + path_ + ": " + std::strerror(written ? errno : savedErrno);
        unlink(temporary_.c_str());
        temporary_.clear();
        return false;
    }
    temporary_.clear();
    return true;
}

void SafeOutput::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace quarzblume
