// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/safe_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quarzblume {

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its symbolic links are followed (the path
// itself when it is no link). A link may point to a file not made yet.
bool FollowLinks(std::string path, std::string& target, OutputError& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return true;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0) {
            error = {1, "cannot read the link " + path + ": " + std::strerror(errno), errno};
            return false;
        }
        const std::string next(buffer.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    error = {2, "too many levels of symbolic links in " + path};
    return false;
}

std::string Reason(const std::string& what, int number)
{
    return what + ": " + std::strerror(number);
}

}  // namespace

SafeOutput::SafeOutput(std::string path, std::string target, std::string temporary, std::FILE* file)
    : path_(std::move(path)), target_(std::move(target)), temporary_(std::move(temporary)), file_(file)
{
}

std::unique_ptr<SafeOutput> SafeOutput::Create(const std::string& path, OutputError& error)
{
    std::string target;
    if (!FollowLinks(path, target, error)) return nullptr;
    const std::string shown = target == path ? path : path + " (a link to " + target + ")";

    // What is there now: nothing, or a regular file to be replaced.
    struct stat existing;
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (!exists && errno == ENAMETOOLONG) {
        error = {2, "cannot write " + shown + ": the name is longer than the file system allows"};
        return nullptr;
    }
    if (!exists && errno != ENOENT) {
        error = {errno == EACCES ? 1 : 2, Reason("cannot write " + shown, errno), errno};
        return nullptr;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        error = {2, "cannot write " + shown + ": it is a directory"};
        return nullptr;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        error = {2, "cannot write " + shown + ": it is not a regular file (a device, a FIFO or a socket), and nothing "
                                              "is ever written over one"};
        return nullptr;
    }

    // The folder, and the name in it.
    const std::string folder = FolderOf(target);
    struct stat dir;
    if (stat(folder.c_str(), &dir) != 0) {
        error = {errno == EACCES ? 1 : 2,
                 errno == ENOENT ? "cannot write " + shown + ": the directory " + folder + " does not exist"
                                 : Reason("cannot write " + shown + ": the directory " + folder, errno),
                 errno};
        return nullptr;
    }
    if (!S_ISDIR(dir.st_mode)) {
        error = {2, "cannot write " + shown + ": " + folder + " is not a directory"};
        return nullptr;
    }
    const long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax > 0 && NameOf(target).size() > static_cast<std::size_t>(nameMax)) {
        error = {2, "cannot write " + shown + ": the file name is longer than the " + std::to_string(nameMax) +
                        " characters the file system allows"};
        return nullptr;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = {1, Reason("cannot write " + shown + ": no permission to write in " + folder, errno), errno};
        return nullptr;
    }

    // Beside the destination, so that the final rename stays on one file
    // system; a short name, so that it fits wherever the output's name does.
    std::string pattern = folder + "/.qb-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = {1, Reason("cannot create a file in " + folder, errno), errno};
        return nullptr;
    }
    // mkstemp makes the file private: a new image gets the usual
    // permissions, a replaced one keeps its own.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = {1, Reason("cannot write " + shown, errno), errno};
        close(fd);
        unlink(name.data());
        return nullptr;
    }
    return std::unique_ptr<SafeOutput>(new SafeOutput(path, target, name.data(), file));
}

SafeOutput::~SafeOutput()
{
    discard();
}

bool SafeOutput::commit(std::string& error, int& number)
{
    if (!file_) return false;
    int failure = 0;
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) failure = errno;
    if (std::fclose(file_) != 0 && failure == 0) failure = errno;
    file_ = nullptr;
    if (failure == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
    if (failure != 0) {
        error = Reason("cannot write " + path_, failure);
        number = failure;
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
