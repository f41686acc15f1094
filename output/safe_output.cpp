// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/safe_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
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
// itself when it is no link). A link may point to a file not made yet. On
// failure, the link that stood in the way is in target.
FileProblem FollowLinks(std::string path, std::string& target, int& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = path;
            return FileProblem::None;
        }
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
        if (length < 0) {
            error = errno;
            target = path;
            return FileProblem::LinkUnreadable;
        }
        const std::string next(buffer.data(), static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : FolderOf(path) + "/" + next;
    }
    error = ELOOP;
    target = path;
    return FileProblem::LinkLoop;
}

constexpr char kPartialSuffix[] = ".partial";
constexpr char kNoteSuffix[] = ".partial-state";
constexpr char kNewNoteSuffix[] = ".partial-state.new";  // the longest name a resumable run makes
constexpr char kReplacementSuffix[] = ".qb-new";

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

// Opens name in the folder as a regular file only: never through a link,
// and never waiting on a FIFO or a device. -1 with errno set otherwise;
// notRegular tells a name that holds something else (a link, a FIFO, a
// socket, a device, a folder) from a refusal of the system.
int OpenRegular(int folder, const std::string& name, int flags, bool& notRegular, mode_t mode = 0600)
{
    notRegular = false;
    const int fd = openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (fd < 0) {
        notRegular = errno == ELOOP || errno == ENXIO || errno == EISDIR || errno == ENODEV;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        notRegular = true;
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Whether name in the folder is still the file open as fd.
bool StillNamed(int folder, const std::string& name, int fd)
{
    struct stat open, named;
    return fstat(fd, &open) == 0 && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes name from the folder when it is a regular file that no run holds
// locked: what a run killed at the wrong moment left behind.
void RemoveIfAbandoned(int folder, const std::string& name)
{
    bool notRegular = false;
    const int fd = OpenRegular(folder, name, O_RDONLY, notRegular);
    if (fd < 0) return;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name, fd)) unlinkat(folder, name.c_str(), 0);
    close(fd);
}

// The file's whole text, up to a limit that no note comes near.
std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while (text.size() < 65536 && (got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(got));
    return text;
}

// Links the unnamed file fd into the folder under name; false with errno
// set (EEXIST when the name is taken).
bool LinkUnnamed(int fd, int folder, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    // Without /proc, linking by descriptor needs a privilege most users lack.
    return errno == ENOENT && linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Links the unnamed file fd into the folder under the name a replacement
// waits under. One left by a killed run is removed; one of a run that is
// putting its own file in place right now is waited for.
bool LinkReplacement(int fd, int folder, const std::string& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (LinkUnnamed(fd, folder, name)) return true;
        if (errno != EEXIST) return false;
        bool notRegular = false;
        const int other = OpenRegular(folder, name, O_RDONLY, notRegular);
        if (other < 0) {
            if (notRegular) return false;  // something that is no file of ours: never removed
            continue;                      // gone meanwhile
        }
        if (flock(other, LOCK_EX | LOCK_NB) == 0) {
            if (StillNamed(folder, name, other)) unlinkat(folder, name.c_str(), 0);
        } else {
            flock(other, LOCK_EX);  // another run is renaming it: a moment
        }
        close(other);
    }
    errno = EEXIST;
    return false;
}

}  // namespace

namespace {

// What OUTPUT names now: nothing, or a regular file to be replaced (its
// status in existing). Asked of OUTPUT itself, so that the system follows
// its links: some name no path of their own (the standard-output device's
// leads to a pipe or a tty).
FileProblem CheckTarget(const std::string& path, struct stat& existing, bool& exists, int& error)
{
    exists = stat(path.c_str(), &existing) == 0;
    error = exists ? 0 : errno;
    if (!exists && error == ENAMETOOLONG) return FileProblem::NameTooLong;
    if (!exists && error != ENOENT) return FileProblem::System;
    if (exists && S_ISDIR(existing.st_mode)) return FileProblem::Folder;
    if (exists && !S_ISREG(existing.st_mode)) return FileProblem::NotAFile;
    error = 0;
    return FileProblem::None;
}

// The mode a new file gets: the usual one, or a replaced file's own, but
// never set-user-ID or set-group-ID bits for an owner or group other than
// the old file's.
void SetMode(int fd, bool exists, const struct stat& existing)
{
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
}

}  // namespace

Outcome SafeOutput::problem(Outcome::End end, FileProblem what, Concerning about, int error) const
{
    Outcome outcome{end};
    outcome.problem = what;
    outcome.about = about;
    outcome.error = error;
    outcome.path = path_;
    outcome.target = target_ == path_ ? std::string() : target_;
    outcome.folder = folder_;
    outcome.partial = partialName();
    return outcome;
}

Outcome SafeOutput::writeFailed(int error) const
{
    return problem(Outcome::End::WriteFailed, FileProblem::System, Concerning::Output, error);
}

std::unique_ptr<SafeOutput> SafeOutput::Create(const std::string& path, Outcome& refused, OutputKind kind)
{
    std::unique_ptr<SafeOutput> output(new SafeOutput);
    output->path_ = path;
    output->resumable_ = kind == OutputKind::Resumable;
    const auto refuse = [&](FileProblem what, int error, Concerning about = Concerning::Output) {
        refused = output->problem(Outcome::End::FileRefused, what, about, error);
        refused.checking = true;
        return nullptr;
    };
    int error = 0;
    if (const FileProblem linked = FollowLinks(path, output->target_, error); linked != FileProblem::None)
        return refuse(linked, error);
    output->folder_ = FolderOf(output->target_);
    output->name_ = NameOf(output->target_);
    struct stat existing {};
    bool exists = false;
    if (const FileProblem there = CheckTarget(path, existing, exists, error); there != FileProblem::None)
        return refuse(there, error);
    if (!output->openFolder(refused)) return nullptr;
    if (!(output->resumable_ ? output->openResumable(refused) : output->openFresh(refused))) return nullptr;
    SetMode(fileno(output->file_), exists, existing);
    return output;
}

// The folder, opened once: every later step goes through it. Every name
// this output makes there must fit.
bool SafeOutput::openFolder(Outcome& refused)
{
    const auto refuse = [&](FileProblem what, int error, Concerning about, std::int64_t most = 0) {
        refused = problem(Outcome::End::FileRefused, what, about, error);
        refused.checking = true;
        refused.most = most;
        return false;
    };
    folderFd_ = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat dir;
    if (folderFd_ < 0 || fstat(folderFd_, &dir) != 0) {
        const int number = errno;
        return refuse(number == ENOENT    ? FileProblem::NoFolder
                      : number == ENOTDIR ? FileProblem::NotAFolder
                                          : FileProblem::System,
                      number, Concerning::Folder);
    }
    folderDevice_ = dir.st_dev;
    folderInode_ = dir.st_ino;
    const long nameMax = fpathconf(folderFd_, _PC_NAME_MAX);
    if (nameMax > 0 && name_.size() > static_cast<std::size_t>(nameMax))
        return refuse(FileProblem::NameTooLong, ENAMETOOLONG, Concerning::Output, nameMax);
    // A resumable run names files beside OUTPUT, the longest with 18
    // characters more: all of them must fit.
    const std::int64_t room = nameMax - std::int64_t(sizeof kNewNoteSuffix - 1);
    if (resumable_ && nameMax > 0 && std::int64_t(name_.size()) > room)
        return refuse(FileProblem::NoRoomBeside, ENAMETOOLONG, Concerning::Output, room);
    if (faccessat(folderFd_, ".", W_OK | X_OK, AT_EACCESS) != 0)
        return refuse(FileProblem::NoPermission, errno, Concerning::Folder);
    return true;
}

// Unnamed where the file system allows it, else under a temporary name; in
// the folder either way, so that the final rename stays on one file system.
// The file is locked while this run holds it (see putInPlace()).
bool SafeOutput::openFresh(Outcome& refused)
{
    // What a run killed while it put its file in place left behind.
    RemoveIfAbandoned(folderFd_, "." + name_ + kReplacementSuffix);
    int fd = openat(folderFd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) fd = CreateNamed(folderFd_, temporary_);
    if (fd < 0) {
        temporary_.clear();
        refused = problem(Outcome::End::FileRefused, FileProblem::System, Concerning::Folder, errno);
        return false;
    }
    flock(fd, LOCK_EX);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        refused = problem(Outcome::End::FileRefused, FileProblem::System, Concerning::Output, errno);
        close(fd);
        return false;  // the destructor removes a named file
    }
    return true;
}

// The partial file of an earlier run is taken as it is, locked so that no
// other run can touch it meanwhile. A link, a file with other names or
// another owner's, or anything but a regular file in its place is refused
// and left alone; so is a partial file another run holds.
bool SafeOutput::openResumable(Outcome& refused)
{
    const std::string partial = name_ + kPartialSuffix;
    const auto refuse = [&](FileProblem what, int error) {
        refused = problem(Outcome::End::FileRefused, what, Concerning::Partial, error);
        return false;
    };
    int fd = -1;
    bool created = false;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        bool notRegular = false;
        fd = OpenRegular(folderFd_, partial, O_RDWR, notRegular);
        created = false;
        if (fd < 0 && errno == ENOENT) {
            fd = OpenRegular(folderFd_, partial, O_RDWR | O_CREAT | O_EXCL, notRegular);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) continue;  // made meanwhile: opened as found
        }
        if (fd < 0) return refuse(notRegular ? FileProblem::NotAFile : FileProblem::System, notRegular ? 0 : errno);
        struct stat st;
        if (fstat(fd, &st) != 0 || st.st_nlink != 1 || st.st_uid != geteuid()) {
            close(fd);
            return refuse(FileProblem::NotOwn, 0);
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            return refuse(FileProblem::InUse, EWOULDBLOCK);
        }
        // The run that held it may have finished and renamed it meanwhile.
        if (!StillNamed(folderFd_, partial, fd)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return refuse(FileProblem::Unsettled, 0);
    temporary_ = partial;  // ours from here on: removed unless kept or committed
    if (!readNote(created, fd, refused)) return false;
    file_ = fdopen(fd, "r+b");
    if (!file_) {
        refused = problem(Outcome::End::FileRefused, FileProblem::System, Concerning::Partial, errno);
        close(fd);
        return false;
    }
    return true;
}

// The note beside the partial file; a note without its partial file (one
// just made) is of no use.
bool SafeOutput::readNote(bool created, int partialFd, Outcome& refused)
{
    const std::string noteName = name_ + kNoteSuffix;
    RemoveIfAbandoned(folderFd_, name_ + kNewNoteSuffix);  // the lock is ours: any such copy is abandoned
    bool notRegular = false;
    const int noteFd = OpenRegular(folderFd_, noteName, O_RDONLY, notRegular);
    if (noteFd < 0 && (notRegular || errno != ENOENT)) {
        const int number = notRegular ? 0 : errno;
        if (created) unlinkat(folderFd_, (name_ + kPartialSuffix).c_str(), 0);
        temporary_.clear();  // whatever holds the note's name is left as it is
        close(partialFd);
        refused = problem(Outcome::End::FileRefused, notRegular ? FileProblem::NotAFile : FileProblem::System,
                          Concerning::Note, number);
        return false;
    }
    if (noteFd >= 0) {
        if (!created) note_ = ReadAll(noteFd);
        close(noteFd);
        if (created) unlinkat(folderFd_, noteName.c_str(), 0);
    }
    return true;
}

SafeOutput::~SafeOutput()
{
    discard();
    if (folderFd_ >= 0) close(folderFd_);
}

// A new OUTPUT is linked straight in; one that replaces a file waits under
// a name of its own for the rename, which replaces the old file at once.
bool SafeOutput::putInPlace()
{
    if (unnamed()) {
        if (LinkUnnamed(fileno(file_), folderFd_, name_)) return true;
        if (errno != EEXIST) return false;
        temporary_ = "." + name_ + kReplacementSuffix;
        const long nameMax = fpathconf(folderFd_, _PC_NAME_MAX);
        const bool fits = nameMax <= 0 || temporary_.size() <= static_cast<std::size_t>(nameMax);
        if (!fits) temporary_ = TemporaryName();
        if (!(fits ? LinkReplacement(fileno(file_), folderFd_, temporary_)
                   : LinkUnnamed(fileno(file_), folderFd_, temporary_))) {
            temporary_.clear();
            return false;
        }
    }
    return renameat(folderFd_, temporary_.c_str(), folderFd_, name_.c_str()) == 0;
}

bool SafeOutput::commit(Outcome& failed)
{
    if (!file_) return false;
    const auto fail = [&](Outcome why) {
        failed = std::move(why);
        discard();
        return false;
    };
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) return fail(writeFailed(errno));
    // The folder must still be the one opened: if it was moved or replaced
    // meanwhile, OUTPUT's name no longer leads to it, and nothing is written.
    // A resumable image stays there complete, with its note.
    struct stat now;
    if (stat(folder_.c_str(), &now) != 0 || now.st_dev != folderDevice_ || now.st_ino != folderInode_) {
        if (resumable_) keep();
        return fail(problem(Outcome::End::WriteFailed, FileProblem::FolderMoved,
                            resumable_ ? Concerning::Partial : Concerning::Folder, ESTALE));
    }
    if (!putInPlace()) return fail(writeFailed(errno));
    temporary_.clear();
    if (resumable_) unlinkat(folderFd_, (name_ + kNoteSuffix).c_str(), 0);
    const int closed = std::fclose(file_);
    file_ = nullptr;
    fsync(folderFd_);  // the new name, on disk as well
    if (closed != 0) {
        failed = writeFailed(errno);
        return false;
    }
    return true;
}

void SafeOutput::discard()
{
    // The name goes before the file is closed, while the lock still holds.
    if (!kept_ && resumable_ && !temporary_.empty()) unlinkat(folderFd_, (name_ + kNoteSuffix).c_str(), 0);
    if (!kept_ && !temporary_.empty()) unlinkat(folderFd_, temporary_.c_str(), 0);
    temporary_.clear();
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string SafeOutput::partialName() const
{
    return (folder_ == "." ? "" : folder_ + "/") + name_ + kPartialSuffix;
}

bool SafeOutput::writeNote(const std::string& text)
{
    // Written under a name of its own, then renamed over the note; this run
    // holds the partial file's lock, so the name is its own.
    const std::string name = name_ + kNewNoteSuffix;
    bool notRegular = false;
    const int fd = OpenRegular(folderFd_, name, O_WRONLY | O_CREAT | O_TRUNC, notRegular);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    close(fd);
    if (!written || renameat(folderFd_, name.c_str(), folderFd_, (name_ + kNoteSuffix).c_str()) != 0) {
        unlinkat(folderFd_, name.c_str(), 0);
        return false;
    }
    return true;
}

std::string SafeOutput::PartialOf(const std::string& path)
{
    std::string target;
    int error = 0;
    if (FollowLinks(path, target, error) != FileProblem::None) return {};
    return target + kPartialSuffix;
}

bool SafeOutput::RemovePartial(const std::string& path, const std::function<bool(const std::string& note)>& obsolete)
{
    std::string target;
    int error = 0;
    if (FollowLinks(path, target, error) != FileProblem::None) return false;
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    const std::string name = NameOf(target);
    bool notRegular = false, removed = false;
    const int fd = OpenRegular(folder, name + kPartialSuffix, O_RDONLY, notRegular);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(folder, name + kPartialSuffix, fd)) {
        const int noteFd = OpenRegular(folder, name + kNoteSuffix, O_RDONLY, notRegular);
        const std::string note = noteFd >= 0 ? ReadAll(noteFd) : std::string();
        if (noteFd >= 0) close(noteFd);
        if (obsolete(note)) {
            removed = unlinkat(folder, (name + kPartialSuffix).c_str(), 0) == 0;
            unlinkat(folder, (name + kNoteSuffix).c_str(), 0);
            unlinkat(folder, (name + kNewNoteSuffix).c_str(), 0);
        }
    }
    if (fd >= 0) close(fd);
    close(folder);
    return removed;
}

}  // namespace quarzblume
