// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: an input handed to a reader that takes a
// path, as a regular file in memory, and a check that stops the run loudly
// (in every build, not only where assert is on).
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quarzblume::fuzz {

// A property of the readers that the input broke: says which, and aborts,
// so that libFuzzer keeps the input and the replay fails.
[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

inline void Require(bool holds, const char* what)
{
    if (!holds) Broken(what);
}

// One file in memory (memfd_create), rewritten for each input and named
// /proc/self/fd/N: a regular file of exactly the input's bytes, which the
// reader opens as it opens any file, with nothing left on disk by a run
// that is killed.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("quarzblume-fuzz-input", MFD_CLOEXEC))
    {
        if (fd_ < 0) {
            std::fprintf(stderr, "fuzz: memfd_create: %s\n", std::strerror(errno));
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // The file now holds data[0, size) and nothing else.
    void hold(const std::uint8_t* data, std::size_t size)
    {
        if (ftruncate(fd_, 0) != 0) Fail("ftruncate");
        for (std::size_t done = 0; done < size;) {
            const ssize_t wrote = pwrite(fd_, data + done, size - done, off_t(done));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) Fail("pwrite");
            done += std::size_t(wrote);
        }
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    [[noreturn]] static void Fail(const char* call)
    {
        std::fprintf(stderr, "fuzz: %s on the input's file: %s\n", call, std::strerror(errno));
        std::abort();
    }

    int fd_;
    std::string path_;
};

// The one file of a process: the targets run one input at a time.
inline MemoryFile& InputFile()
{
    static MemoryFile file;
    return file;
}

}  // namespace quarzblume::fuzz
