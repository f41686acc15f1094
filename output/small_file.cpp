// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quarzblume {

// Reads a bounded file into memory and cuts text into lines. The first refusal is kept in why,
// which skips the later checks and the read loop but still reaches close; text may then hold part
// of the file.
Refusal ReadSmallFile(const std::string& path, std::size_t most, const std::string& what, std::string& text)
{
    // Opened without waiting: a FIFO swapped in after a look at its name
    // never blocks.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    struct stat about;
    Refusal why;
    if (fstat(fd, &about) != 0) why = std::strerror(errno);
    else if (!S_ISREG(about.st_mode)) why = "it is no regular file";
    const std::string tooLarge = "it is larger than the " + std::to_string(most >> 20) + " MiB a " + what + " may have";
    if (!why && std::uint64_t(about.st_size) > most) why = tooLarge;
    text.clear();
    char buffer[65536];
    while (!why) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) why = std::strerror(errno);
        if (got <= 0) break;
        text.append(buffer, std::size_t(got));
        // Checked again after each block, since a file can grow after fstat or yield more than its
        // reported size.
        if (text.size() > most) why = tooLarge;
    }
    close(fd);
    return why;
}

// The lines are views into the caller's text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        lines.push_back(text.substr(at, end - at));
        // In "a\r\nb", end is 1 and at becomes 3; an ending that closes the text adds no empty
        // last line.
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}  // namespace quarzblume
