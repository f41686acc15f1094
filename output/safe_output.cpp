// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/safe_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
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

constexpr char kPartialSuffix[] = ".partial";
constexpr char kNoteSuffix[] = ".partial-state";

std::string Reason(const std::string& what, int number)
{
    if (number == EROFS) return what + ": the file system is mounted read-only";
    return what + ": " + std::strerror(number);
}

// A fresh temporary name: ".qb-" and six random letters or digits.
std::string TemporaryName()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(getpid()) << 32);
    std::string name = ".qb-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// Creates a new file under a fresh temporary name in the folder.
int CreateNamed(int folder, std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives an unnamed file a fresh temporary name in the folder.
bool LinkUnnamed(int fd, int folder, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName();
        if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        // Without /proc, linking by descriptor needs a privilege most users lack.
        if (errno == ENOENT && linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

std::unique_ptr<SafeOutput> SafeOutput::Create(const std::string& path, OutputError& error, OutputKind kind)
{
    std::string target;
    if (!FollowLinks(path, target, error)) return nullptr;
    const std::string shown = target == path ? path : path + " (a link to " + target + ")";

    // What is there now: nothing, or a regular file to be replaced. Asked of
    // OUTPUT itself, so that the system follows its links: some name no path
    // of their own (the standard-output device's leads to a pipe or a tty).
    struct stat existing;
    const bool exists = stat(path.c_str(), &existing) == 0;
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

    // The folder, opened once: every later step goes through it.
    std::unique_ptr<SafeOutput> output(new SafeOutput);
    output->path_ = path;
    output->folder_ = FolderOf(target);
    output->name_ = NameOf(target);
    const std::string& folder = output->folder_;
    output->folderFd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat dir;
    if (output->folderFd_ < 0 || fstat(output->folderFd_, &dir) != 0) {
        const int number = errno;
        error = {number == EACCES ? 1 : 2,
                 number == ENOENT ? "cannot write " + shown + ": the directory " + folder + " does not exist"
                 : number == ENOTDIR ? "cannot write " + shown + ": " + folder + " is not a directory"
                                     : Reason("cannot write " + shown + ": the directory " + folder, number),
                 number};
        return nullptr;
    }
    output->folderDevice_ = dir.st_dev;
    output->folderInode_ = dir.st_ino;
    const long nameMax = fpathconf(output->folderFd_, _PC_NAME_MAX);
    if (nameMax > 0 && output->name_.size() > static_cast<std::size_t>(nameMax)) {
        error = {2, "cannot write " + shown + ": the file name is longer than the " + std::to_string(nameMax) +
                        " characters the file system allows"};
        return nullptr;
    }
    if (faccessat(output->folderFd_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = {1, Reason("cannot write " + shown + ": no permission to write in " + folder, errno), errno};
        return nullptr;
    }

    // Unnamed where the file system allows it, else under a temporary name;
    // in the folder either way, so that the final rename stays on one file
    // system.
    int fd = -1;
    if (kind == OutputKind::Resumable) {
        // A partial file from an earlier run is taken as it is; a link, a
        // file with other names or another owner's, or anything but a
        // regular file in its place is refused and left alone.
        output->resumable_ = true;
        output->temporary_ = output->name_ + kPartialSuffix;
        fd = openat(output->folderFd_, output->temporary_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        const int number = errno;
        struct stat partial;
        const bool ours = fd >= 0 && fstat(fd, &partial) == 0 && S_ISREG(partial.st_mode) &&
                          partial.st_nlink == 1 && partial.st_uid == geteuid();
        if (!ours) {
            if (fd >= 0) close(fd);
            const std::string partialName = output->partialName();
            output->temporary_.clear();
            if (fd >= 0 || number == ELOOP)
                error = {2, "cannot write " + partialName +
                                ": it is not a regular file of this user's with one name, and is left as it is"};
            else
                error = {1, Reason("cannot write " + partialName, number), number};
            return nullptr;
        }
    } else {
        fd = openat(output->folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            fd = CreateNamed(output->folderFd_, output->temporary_);
    }
    if (fd < 0) {
        error = {1, Reason("cannot create a file in " + folder, errno), errno};
        return nullptr;
    }
    // The file is private until now: a new image gets the usual permissions,
    // a replaced one keeps its own, but never set-user-ID or set-group-ID
    // bits for an owner or group other than the old file's.
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    struct stat made;
    if (exists && fstat(fd, &made) == 0) {
        if (made.st_uid != existing.st_uid) mode &= ~mode_t{S_ISUID | S_ISGID};
        if (made.st_gid != existing.st_gid) mode &= ~mode_t{S_ISGID};
    }
    fchmod(fd, mode);
    output->file_ = fdopen(fd, output->resumable_ ? "r+b" : "wb");
    if (!output->file_) {
        error = {1, Reason("cannot write " + shown, errno), errno};
        close(fd);
        return nullptr;  // the destructor removes a named file
    }
    return output;
}

SafeOutput::~SafeOutput()
{
    discard();
    if (folderFd_ >= 0) close(folderFd_);
}

bool SafeOutput::commit(std::string& error, int& number)
{
    if (!file_) return false;
    const auto fail = [&](const std::string& why, int errnoValue) {
        error = why;
        number = errnoValue;
        discard();
        return false;
    };
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) return fail(Reason("cannot write " + path_, errno), errno);
    // The folder must still be the one opened: if it was moved or replaced
    // meanwhile, OUTPUT's name no longer leads to it, and nothing is written.
    struct stat now;
    if (stat(folder_.c_str(), &now) != 0 || now.st_dev != folderDevice_ || now.st_ino != folderInode_)
        return fail("cannot write " + path_ + ": the directory " + folder_ +
                        " was moved or replaced while the image was being written; nothing was written",
                    ESTALE);
    if (unnamed() && !LinkUnnamed(fileno(file_), folderFd_, temporary_)) {
        temporary_.clear();
        return fail(Reason("cannot write " + path_, errno), errno);
    }
    if (renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) != 0)
        return fail(Reason("cannot write " + path_, errno), errno);
    temporary_.clear();
    if (resumable_) unlinkat(folderFd_, (name_ + kNoteSuffix).c_str(), 0);
    const int closed = std::fclose(file_);
    file_ = nullptr;
    fsync(folderFd_);  // the new name, on disk as well
    if (closed != 0) {
        error = Reason("cannot write " + path_, errno);
        number = errno;
        return false;
    }
    return true;
}

void SafeOutput::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (kept_) return;
    if (resumable_ && !temporary_.empty()) unlinkat(folderFd_, (name_ + kNoteSuffix).c_str(), 0);
    if (!temporary_.empty()) {
        unlinkat(folderFd_, temporary_.c_str(), 0);
        temporary_.clear();
    }
}

std::string SafeOutput::partialName() const
{
    return (folder_ == "." ? "" : folder_ + "/") + name_ + kPartialSuffix;
}

std::string SafeOutput::readNote() const
{
    const int fd = openat(folderFd_, (name_ + kNoteSuffix).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    ssize_t got;
    while (text.size() < 65536 && (got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(got));
    close(fd);
    return text;
}

bool SafeOutput::writeNote(const std::string& text)
{
    // Written under a name of its own, then renamed over the note.
    std::string name;
    const int fd = CreateNamed(folderFd_, name);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || renameat(folderFd_, name.c_str(), folderFd_, (name_ + kNoteSuffix).c_str()) != 0) {
        unlinkat(folderFd_, name.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace quarzblume
