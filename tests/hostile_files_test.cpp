// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render handed hostile files: PNGs whose chunk lengths wrap a
// 32-bit count or claim gigabytes, a partial image whose data inflates a
// thousandfold, path files of many places, with CR line ends or two places
// run together on a line, and lists of views that nobody reads to the end.
// Each ends with one clear line and its documented status, writes nothing,
// and holds its memory to a small bound whatever the file claims.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/wait_until.h"

extern char** environ;

namespace {

using quarzblume::testing::WaitUntil;

// A run of the renderer as a process of its own, measured by the kernel.
struct Measured {
    int status = -1;          // the exit status, or 128 + the signal that ended it
    std::string errors;       // what it said on standard error
    std::int64_t peakKiB = 0; // its largest resident size
};

std::string ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// When to stop a run with SIGTERM: given the process and what it said so far.
using StopWhen = std::function<bool(pid_t pid, const std::string& errors)>;

// Runs the renderer with args in folder, its standard output into out (or
// a pipe closed at once when out is "|closed"), standard error into a file.
// With stopWhen, sends SIGTERM once it holds.
Measured RunRenderer(const std::string& folder, const std::vector<std::string>& args, const std::string& out = "/dev/null",
             const StopWhen& stopWhen = {})
{
    const std::string errorsFile = folder + "/.errors";
    std::vector<std::string> words{QUARZBLUME_RENDER};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    int pipeEnds[2] = {-1, -1};
    if (out == "|closed") {
        if (pipe(pipeEnds) != 0) return {};
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[0] >= 0) {
        close(pipeEnds[0]);  // the reader is gone before the first line
        close(pipeEnds[1]);
    }
    if (spawned != 0) return {};
    if (stopWhen && WaitUntil([&] { return stopWhen(pid, ReadAll(errorsFile)); }, quarzblume::testing::kGenerousCeiling,
                              std::chrono::milliseconds(5)))
        kill(pid, SIGTERM);
    Measured run;
    int status = 0;
    struct rusage usage {};
    // The run's own ceiling: past it the process is stopped, and the check fails on its status.
    if (!WaitUntil([&] { return wait4(pid, &status, WNOHANG, &usage) == pid; },
                   quarzblume::testing::kGenerousCeiling * 4)) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.errors = ReadAll(errorsFile);
    run.peakKiB = usage.ru_maxrss;
    QFile::remove(QString::fromStdString(errorsFile));
    return run;
}

std::uint32_t Crc(const std::string& bytes)
{
    return static_cast<std::uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string BigEndian(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Chunk(const std::string& type, const std::string& data)
{
    return BigEndian(std::uint32_t(data.size())) + type + data + BigEndian(Crc(type + data));
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";
// A sound header for a 4 x 3 image.
const std::string kHeader = Chunk("IHDR", BigEndian(4) + BigEndian(3) + std::string("\x08\x02\x00\x00\x00", 5));

// The signature, the header, then a chunk that claims length bytes.
std::string ClaimingChunk(std::uint32_t length)
{
    return kSignature + kHeader + BigEndian(length) + "tEXt" + std::string(13, 'x');
}

void Write(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

// Raw deflate data that inflates about a thousandfold: zeros, a 32 MiB
// stretch compressed once and repeated (after a sync flush every block
// refers back only to zeros, so the repeats read on as more zeros).
std::string DeflateBomb(int stretches)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const std::vector<Bytef> zeros(std::size_t{32} << 20, 0);
    std::string stretch(deflateBound(&z, zeros.size()) + 64, '\0');
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(stretch.data());
    z.avail_out = uInt(stretch.size());
    deflate(&z, Z_SYNC_FLUSH);
    stretch.resize(stretch.size() - z.avail_out);
    deflateEnd(&z);
    std::string bomb;
    for (int i = 0; i < stretches; ++i) bomb += stretch;
    return bomb;
}

// Everything in folder but the files named.
QStringList Others(const QString& folder, const QStringList& named)
{
    QStringList others = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : named) others.removeAll(name);
    return others;
}

// A resident size far below what any of these files claims (gigabytes),
// and above what the renderer needs for them, sanitizers and all.
constexpr std::int64_t kMostKiB = 300 * 1000;

TEST(HostileFiles, EachEndsInOneClearLineWithNothingWrittenAndLittleMemory)
{
    struct Case {
        const char* what;
        std::string bytes;  // the file F
        std::vector<std::string> args;
        int status;
        const char* says;  // the one line, after the program's name
    };
    const std::string bigText = kSignature + kHeader + Chunk("tEXt", "Comment" + std::string(1, '\0') +
                                                                        std::string(std::size_t{5} << 20, 'x'));
    const Case cases[] = {
        {"a chunk of length 0xFFFFFFFF", ClaimingChunk(0xFFFFFFFF), {"--from", "F", "out.png"}, 2,
         "--from: F is damaged (a chunk before its image data is cut short or fails its checksum)"},
        {"a chunk of length 0xFFFFFFFC (the count wraps to 0)", ClaimingChunk(0xFFFFFFFC), {"--from", "F", "out.png"},
         2, "--from: F is damaged"},
        {"a chunk of length 0xFFFFFFF8", ClaimingChunk(0xFFFFFFF8), {"--recipe", "F"}, 2, "--recipe: F is damaged"},
        {"a chunk of length 0xFFFFFFF5 (4 GiB asked for)", ClaimingChunk(0xFFFFFFF5), {"--from", "F", "out.png"}, 2,
         "--from: F is damaged"},
        {"a chunk of 2^31 - 1 bytes in a short file", ClaimingChunk(0x7FFFFFFF), {"--recipe", "F"}, 2,
         "--recipe: F is damaged"},
        {"a header of length 0xFFFFFFFF", kSignature + BigEndian(0xFFFFFFFF) + "IHDR" + std::string(17, '\0'),
         {"--from", "F", "out.png"}, 2, "--from: F is damaged"},
        {"a sound PNG with 5 MiB of text before its data", bigText, {"--from", "F", "out.png"}, 2,
         "--from: F holds more than 4 MiB before its image data"},
        {"a path file of CR line ends with two places on a line",
         "--view -2 2 -1.5 1.5\r--view -1 1 -1 1 --view -0.5 0.5 -0.5 0.5\r", {"--film", "9", "--path", "F", "f%d.png"},
         2, "--path: F: line 2: names --view more than once; each place goes on a line of its own"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const std::string at = folder.path().toStdString();
        Write(at + "/F", c.bytes);
        const Measured run = RunRenderer(at, c.args);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.errors;
        const std::string line = std::string("quarzblume-render: ") + c.says;
        EXPECT_EQ(run.errors.rfind(line, 0), 0u) << c.what << ": " << run.errors;
        // One line, and for a usage error the pointer to --help.
        EXPECT_LE(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << c.what << ": " << run.errors;
        EXPECT_LT(run.peakKiB, kMostKiB) << c.what;
        EXPECT_EQ(Others(folder.path(), {"F"}), QStringList()) << c.what;
    }
}

TEST(HostileFiles, NoRegularFileIsReadAsAPngOrAPath)
{
    QTemporaryDir folder;
    const std::string at = folder.path().toStdString();
    ASSERT_EQ(mkfifo((at + "/fifo").c_str(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    for (const std::string file : {"fifo", "folder", "/dev/zero"}) {
        for (const std::string option : {"--from", "--path"}) {
            const std::vector<std::string> args = option == "--from" ? std::vector<std::string>{"--from", file, "out.png"}
                                                                     : std::vector<std::string>{"--film", "3", "--path",
                                                                                                file, "f%d.png"};
            const Measured run = RunRenderer(at, args);
            EXPECT_EQ(run.status, 2) << option << " " << file;
            EXPECT_NE(run.errors.find(file + ": it is no regular file"), std::string::npos)
                << option << " " << file << ": " << run.errors;
            EXPECT_EQ(Others(folder.path(), {"fifo", "folder"}), QStringList()) << option << " " << file;
        }
    }
}

// A path file whose lines end in CR, CR LF or LF alike gives one place a
// line, every one of them.
TEST(HostileFiles, EveryLineEndEndsAPlace)
{
    QTemporaryDir folder;
    const std::string at = folder.path().toStdString();
    Write(at + "/cr.txt", "--view -2 2 -1.5 1.5\r--view -1 1 -1 1\r\n--view -0.5 0.5 -0.5 0.5\n--view -0.25 0.25 "
                          "-0.25 0.25");
    const Measured run = RunRenderer(at, {"--film", "4", "--path", "cr.txt", "--list-views"}, at + "/views.txt");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadAll(at + "/views.txt"),
              "0 --view -2 2 -1.5 1.5\n1 --view -1 1 -1 1\n2 --view -0.5 0.5 -0.5 0.5\n3 --view -0.25 0.25 -0.25 "
              "0.25\n");
}

// A list of views stops as a render does: at SIGTERM, and once its reader
// has gone; a path of many places is listed in time that grows with the
// frames and places, not with their product (the ceiling would stop a
// quadratic listing of these 20,000 places long before its end).
TEST(HostileFiles, ListsOfViewsStopAndGrowInProportion)
{
    QTemporaryDir folder;
    const std::string at = folder.path().toStdString();
    const std::vector<std::string> endless{"--film", "2000000000", "--to", "-1", "1", "-1", "1", "--list-views"};

    const Measured closed = RunRenderer(at, endless, "|closed");
    EXPECT_EQ(closed.status, 1) << closed.errors;
    EXPECT_EQ(closed.errors, "quarzblume-render: cannot write to standard output: Broken pipe\n");

    const Measured stopped =
        RunRenderer(at, endless, "/dev/null", [](pid_t pid, const std::string&) { return quarzblume::testing::CatchesSignal(pid, SIGTERM); });
    EXPECT_EQ(stopped.status, 143) << stopped.errors;
    EXPECT_EQ(stopped.errors, "quarzblume-render: interrupted, the list of views is cut short\n");

    std::string places;
    for (int p = 0; p < 20000; ++p) {
        const std::string edge = std::to_string(1.0 + p * 1e-4);
        places += "--view -" + edge + " " + edge + " -" + edge + " " + edge + "\n";
    }
    Write(at + "/path.txt", places);
    const Measured listed = RunRenderer(at, {"--film", "40000", "--path", "path.txt", "--list-views"}, at + "/views.txt");
    EXPECT_EQ(listed.status, 0) << listed.errors;
    const std::string views = ReadAll(at + "/views.txt");
    EXPECT_EQ(std::count(views.begin(), views.end(), '\n'), 40000);
    EXPECT_LT(listed.peakKiB, kMostKiB);
}

// A partial image whose note checks, but whose data inflates to a gigabyte
// (a planted file, or one damaged on the disk), is not taken up: the check
// inflates a window at a time and stops at the bytes the parts can hold, so
// it costs no more memory than a sound one.
TEST(HostileFiles, APartialImageThatInflatesAThousandfoldIsNotTakenUp)
{
    QTemporaryDir folder;
    const std::string at = folder.path().toStdString();
    // The top rows escape at once; row 320 of 640 is the parabolic point
    // C = -1/4 itself, whose orbits take billions of steps: the first parts
    // are written in a moment, then the run works on for minutes, and is
    // stopped, keeping its partial file and a note that checks.
    const std::vector<std::string> image{"--threads", "1", "--quiet", "--view", "-0.25", "-0.25", "-1", "1",
                                         "--limit", "2147483647", "--size", "8x640", "--band-rows", "64",
                                         "--resume", "out.png"};
    const Measured first = RunRenderer(at, image, "/dev/null", [&](pid_t pid, const std::string&) {
        return quarzblume::testing::CatchesSignal(pid, SIGTERM) && QFile::exists(folder.filePath("out.png.partial"));
    });
    ASSERT_EQ(first.status, 143) << first.errors;
    std::string note = ReadAll(at + "/out.png.partial-state");
    const std::string partial = ReadAll(at + "/out.png.partial");
    ASSERT_FALSE(note.empty() || partial.empty());

    // A gigabyte of zeros in one more image data chunk, and a note that
    // counts it (its own check made anew, so that the note itself holds).
    const std::string bomb = DeflateBomb(32);
    ASSERT_LT(bomb.size(), std::size_t{2} << 20);
    const std::string planted = partial + Chunk("IDAT", bomb);
    Write(at + "/out.png.partial", planted);
    const auto field = [&](const std::string& name, const std::string& value) {
        const std::size_t from = note.find("\n" + name + " ") + name.size() + 2;
        note.replace(from, note.find('\n', from) - from, value);
    };
    field("bytes", std::to_string(planted.size()));
    note.erase(note.rfind("check "));
    char check[16];
    std::snprintf(check, sizeof check, "%08x", Crc(note));
    Write(at + "/out.png.partial-state", note + "check " + check + "\n");

    const Measured resumed = RunRenderer(at, image, "/dev/null", [](pid_t, const std::string& errors) {
        return errors.find("not taken up") != std::string::npos;
    });
    EXPECT_EQ(resumed.status, 143) << resumed.errors;
    EXPECT_EQ(resumed.errors.rfind("quarzblume-render: out.png.partial was not taken up (it does not hold what its "
                                   "note says): the image starts over\n",
                                   0),
              0u)
        << resumed.errors;
    EXPECT_LT(resumed.peakKiB, kMostKiB);
    EXPECT_LT(ReadAll(at + "/out.png.partial").size(), partial.size() + 4096) << "the bomb is gone";
}

}  // namespace
