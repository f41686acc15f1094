// SPDX-License-Identifier: GPL-3.0-or-later
// quarzblume-render under hostile requests, run as a process: sizes at the
// formats' edges, memory, thread and file-size limits (set in the child),
// signals, and OUTPUT names that are directories, too long, links or
// devices. Each either works or fails at once with its own message and
// status, and never leaves a temporary file or harms an earlier OUTPUT.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csetjmp>
#include <functional>
#include <iostream>
#include <thread>

#include "engine/scan.h"
#include "tests/wait_until.h"
#include "ui/image_surface.h"

using namespace quarzblume;

namespace {

// Runs the renderer as a separate process, mostly on a temporary folder, and judges it from
// outside by exit status, standard error and what the folder holds afterwards. One table of
// requests goes through a shared loop that prepares the folder, lists it, starts the child and
// compares. The later tests cover what the table cannot express: kept modes and links, decoded
// pixels, kills while the image is being written, and a folder swapped under a running child. The
// text held here stands in for an earlier picture, so a changed file shows at once.
const QByteArray kBefore = "the picture from before";

// In the child: no more bypassing of file permissions, even as root (the
// bounding set too, or the program would get them back when started).
void DropPermissionOverride()
{
    // Process id 0 means the calling process. Version 3 of the interface spreads the capability
    // bits over two 32-bit words, hence the array of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Root's exec takes permitted capabilities from the bounding set and also from the
        // inheritable set, so both must lose the bit. For an ordinary user the call fails, and the
        // result is ignored because there is no override to lose.
        prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
        // The word is capability / 32 and the bit is the remainder: CAP_DAC_OVERRIDE is 1, so it
        // is bit value 2 in word 0.
        const unsigned bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;
        data[capability / 32].inheritable &= ~bit;
    }
    // The loop edited only a local copy; the effective, permitted and inheritable sets change
    // here.
    syscall(SYS_capset, &header, data);
}

// One row of the table, filled by position, so a new field belongs at the end or every row shifts.
// The defaults describe a plain request that succeeds: no preparation, no limit, no signal, status
// 0 and no message demanded.
struct Hostile {
    const char* what;
    QStringList args;  // "OUT" stands for the output's path
    QString output;    // relative to the test's folder
    // Runs before the folder is listed, so whatever it makes counts as having been there already.
    std::function<void(const QDir&)> prepare = {};
    int limit = -1;  // a resource limit for the child, with its value
    // Becomes both the soft and the hard limit.
    rlim_t value = 0;
    int signal = 0;  // sent half a second after the start
    int status = 0;
    // May contain "OUT" too, replaced like the arguments; the empty default matches whatever was
    // printed.
    const char* says = "";
    bool before = false;  // an earlier OUTPUT that a failure must not touch
    bool dropOverride = false;
};

QString LongName(int length)
{
    // The suffix counts towards the length: 255 gives 251 letters and ".png". The letters are one
    // byte each, so characters equal bytes, which is what the file system's limit counts. The
    // length must be at least 4.
    return QString(length - 4, QLatin1Char('a')) + ".png";
}

// Cusp orbits at a huge limit: minutes of work, for the signals to stop.
const QStringList kSlow = {"--view", "-0.25", "-0.25", "0", "0", "--limit", "2147483647", "--size", "64x1"};

// Every row gets its own folder and child, and a failed ASSERT ends the whole test, leaving later
// rows unrun, while a failed EXPECT lets them go on.
TEST(HostileRequests, EachWorksOrFailsAtOnceLeavingNothingBehind)
{
    // Status 1 stands for a request that failed in the doing, 2 for an output refused as named,
    // and 128 plus the number for a caught signal: SIGHUP is 1, giving 129, and SIGQUIT is 3,
    // giving 131. The band row expects success with a notice: at four bytes a pixel, 8000 × 3000
    // is 96,000,000 bytes, about 91.6 MiB, reported as 92.
    const Hostile cases[] = {
        {"a PNG over a million pixels tall", {"--size", "1x1000001", "--limit", "5", "OUT"}, "tall.png"},
        {"row coordinates beyond any memory here", {"--size", "1x2147483647", "OUT"}, "tall.ppm", {}, -1, 0, 0, 1,
         "not enough memory for a 1x2147483647 image", true},
        {"a fixed part beyond the address-space limit", {"--size", "1x20000000", "OUT"}, "tall.ppm", {}, RLIMIT_AS,
         rlim_t{200} << 20, 0, 1, "not enough memory", true},
        {"a resumed image beyond the address-space limit", {"--size", "20000000x2", "--limit", "5", "--resume", "OUT"},
         "wide.png", {}, RLIMIT_AS, rlim_t{976} << 20, 0, 1, "not enough memory for a 20000000x2 image", true},
        {"parts beyond the address-space limit", {"--size", "8000x3000", "--band-rows", "3000", "--limit", "5", "OUT"},
         "wide.png", {}, RLIMIT_AS, rlim_t{180} << 20, 0, 0, "--band-rows 3000 would need 92 MiB a band; using"},
        {"a thousand threads under an address-space limit", {"--threads", "1024", "--size", "300x200", "OUT"},
         "threads.png", {}, RLIMIT_AS, rlim_t{1} << 30},
        {"a full disk", {"--julia", "0.5", "0", "OUT"}, "full.png", {}, RLIMIT_FSIZE, 4096, 0, 1,
         "cannot write OUT: File too large", true},
        {"a hang-up", kSlow + QStringList{"OUT"}, "hup.png", {}, -1, 0, SIGHUP, 129, "interrupted", true},
        {"a quit request", kSlow + QStringList{"OUT"}, "quit.png", {}, -1, 0, SIGQUIT, 131, "interrupted", true},
        {"a directory named like OUTPUT", {"OUT"}, "d.png", [](const QDir& d) { d.mkdir("d.png"); }, -1, 0, 0, 2,
         "cannot write OUT: it is a directory"},
        {"a missing directory", {"OUT"}, "nowhere/x.png", {}, -1, 0, 0, 2, "the directory"},
        {"a directory without write permission", {"OUT"}, "locked/x.png",
         [](const QDir& d) {
             // Owner may read and enter but not write. Root would pass such permissions by, which
             // is why this row also sets dropOverride.
             d.mkdir("locked");
             QFile::setPermissions(d.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
         },
         -1, 0, 0, 1, "no permission to write in", false, true},
        {"a name longer than the file system allows", {"OUT"}, LongName(256), {}, -1, 0, 0, 2,
         "the name is longer than the file system allows"},
        {"the longest name the file system allows", {"OUT"}, LongName(255)},
        {"a read-only OUTPUT", {"OUT"}, "readonly.png",
         [](const QDir& d) {
             // The file is made here and not through the before flag, because its mode must change
             // after writing. The row expects success: replacing a file takes write permission on
             // the folder, not on the file. An ASSERT in this lambda leaves only the lambda, not
             // the test.
             QFile old(d.filePath("readonly.png"));
             ASSERT_TRUE(old.open(QIODevice::WriteOnly));
             old.write(kBefore);
             old.close();
             ASSERT_EQ(chmod(QFile::encodeName(old.fileName()).constData(), 0444), 0);
         }},
        {"a link to a file", {"OUT"}, "link.png",
         [](const QDir& d) { QFile::link("target.png", d.filePath("link.png")); }},
        {"a link to a file not made yet", {"OUT"}, "dangling.png",
         [](const QDir& d) { QFile::link("new.png", d.filePath("dangling.png")); }},
        {"a link to a device", {"OUT"}, "full.png", [](const QDir& d) { QFile::link("/dev/full", d.filePath("full.png")); },
         -1, 0, 0, 2, "it is not a regular file"},
        {"a FIFO", {"OUT"}, "fifo.png",
         [](const QDir& d) { mkfifo(QFile::encodeName(d.filePath("fifo.png")).constData(), 0644); }, -1, 0, 0, 2,
         "it is not a regular file"},
    };
    for (const Hostile& c : cases) {
#ifdef QUARZBLUME_SANITIZED
        // Skipped before any folder or process exists, so the other rows are unaffected; rows with
        // RLIMIT_FSIZE still run.
        if (c.limit == RLIMIT_AS) {
            // AddressSanitizer reserves terabytes of address space at start.
            std::cout << "[   NOTE   ] not run under AddressSanitizer, which cannot start under an address-space "
                         "limit: "
                      << c.what << std::endl;
            continue;
        }
#endif
        QTemporaryDir folder;
        const QDir dir(folder.path());
        // The same full path goes into the arguments, the expected message and the checks at the
        // end.
        const QString output = dir.filePath(c.output);
        if (c.prepare) c.prepare(dir);
        // Written after prepare and before the listing, so the old file is part of what a failing
        // request has to preserve.
        if (c.before) {
            QFile old(output);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly)) << c.what;
            old.write(kBefore);
        }
        // Without QDir::System the listing would leave out FIFOs and links whose target does not
        // exist, and rows with such entries would compare too little.
        const QStringList before = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);

        QProcess process;
        // Runs in the child between fork and exec, so the limits and lost capabilities bind the
        // renderer and leave the test process as it was.
        process.setChildProcessModifier([&c] {
            if (c.limit >= 0) {
                // With the hard limit equal to the soft one, an unprivileged child cannot raise it
                // again. Passing RLIMIT_FSIZE raises SIGXFSZ, which kills by default, so the
                // full-disk row also demands that the renderer outlive that signal and report the
                // failed write.
                const struct rlimit limit = {c.value, c.value};
                setrlimit(c.limit, &limit);
            }
            if (c.dropOverride) DropPermissionOverride();
        });
        // The replacement is case-sensitive and applies anywhere in an argument, so no other
        // argument may contain "OUT".
        process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(c.args).replaceInStrings("OUT", output) << "--quiet");
        ASSERT_TRUE(process.waitForStarted()) << c.what;
        if (c.signal) {
            // Sent before the renderer has its handler, the signal would end it by the default
            // action, and the row would see a crash in place of status 129 or 131.
            ASSERT_TRUE(quarzblume::testing::WaitUntilCatching(static_cast<pid_t>(process.processId()), c.signal))
                << c.what;
            ::kill(static_cast<pid_t>(process.processId()), c.signal);
        }
        // The kSlow rows would run for minutes unless the signal works, so this ceiling of two
        // minutes is also part of their check.
        ASSERT_TRUE(process.waitForFinished(120000)) << c.what;
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // A process killed by a signal counts as CrashExit. The signal rows thus pass only if the
        // renderer catches the signal and returns the status itself.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(process.exitCode(), c.status) << c.what << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.says).replace("OUT", output))) << c.what << ": "
                                                                                       << errors.toStdString();

        // Nothing left behind: the folder holds what it held, and the output
        // when the request worked.
        QStringList after = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        // Checked for successes too, where the listing is not compared with the earlier one.
        for (const QString& name : after)
            EXPECT_FALSE(name.startsWith(".qb-")) << c.what << ": " << name.toStdString() << " left behind";
        // entryList sorts by name by default, so two listings of an unchanged folder are equal as
        // lists.
        if (c.status != 0) {
            EXPECT_EQ(after, before) << c.what;
            // An equal listing shows only that the name is still there; the content has to be read
            // to prove the old picture untouched.
            if (c.before) {
                QFile old(output);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly)) << c.what;
                EXPECT_EQ(old.readAll(), kBefore) << c.what;
            }
        } else {
            // QFileInfo and QFile follow links, so for the link rows these checks look at the
            // target, including the one that did not exist before.
            const QFileInfo written(output);
            EXPECT_TRUE(written.exists() && written.size() > 100) << c.what;
            QFile file(output);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.what;
            // Every row expecting status 0 names a .png file; a succeeding row in another format
            // would need its own check here.
            EXPECT_TRUE(file.read(8).startsWith("\x89PNG")) << c.what;
        }
        // Gives write permission back before the folder's destructor removes the contents.
        if (c.dropOverride) QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Covers what the table leaves open: the mode of a replaced file and whether a link survives being
// written through.
TEST(HostileRequests, ReplacingKeepsModesAndLinks)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const auto render = [&](const QString& name) {
        return QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), {"--quiet", dir.filePath(name)});
    };
    QFile old(dir.filePath("readonly.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kBefore);
    old.close();
    // Mode 0440 differs from what a newly created file would usually get, so finding it afterwards
    // means it was carried over.
    ASSERT_EQ(chmod(QFile::encodeName(old.fileName()).constData(), 0440), 0);
    ASSERT_EQ(render("readonly.png"), 0);
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(old.fileName()).constData(), &st), 0);
    // The mask drops the file-type bits and keeps the permission, set-ID and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0440u) << "the permission bits stay";
    // The old text is 23 bytes long, so more than 100 proves the file was replaced.
    EXPECT_GT(st.st_size, 100);

    // The target is relative to the link's own folder. The link dangles until the render creates
    // the file, since the line below makes only the folder.
    ASSERT_TRUE(QFile::link("sub/target.png", dir.filePath("link.png")));
    ASSERT_TRUE(dir.mkdir("sub"));
    ASSERT_EQ(render("link.png"), 0);
    EXPECT_TRUE(QFileInfo(dir.filePath("link.png")).isSymLink()) << "the link stays a link";
    EXPECT_GT(QFileInfo(dir.filePath("sub/target.png")).size(), 100) << "the file it points to is written";
    // Hidden files are listed as well, so a temporary file left next to the target, and not next
    // to the link, would show.
    EXPECT_EQ(QDir(dir.filePath("sub")).entryList(QDir::Files | QDir::Hidden), QStringList{"target.png"});
}

TEST(HostileRequests, HelpThatCannotBeWrittenFails)
{
    QProcess process;
    // Every write to /dev/full fails with "no space left", so the help text gets lost, and the
    // exit status has to say so.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(QUARZBLUME_RENDER), {"--help"});
    ASSERT_TRUE(process.waitForFinished(quarzblume::testing::CeilingMs()));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("cannot write to standard output: No space left on device"));
}

// Decodes a PNG row by row with libpng (whose default limit is a million
// pixels a side) into 0xAARRGGBB values.
bool DecodeRows(std::FILE* file, png_structp png, png_infop info, std::vector<QRgb>& pixels, png_uint_32& width,
                png_uint_32& height)
{
    // libpng reports an error by jumping back to this point, so it must be set before the first
    // call that can fail. The caller owns the file and both structs and frees them whichever
    // result comes back.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // Must come before png_read_info, which checks the header's width and height against these
    // limits.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    pixels.clear();
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        // Reads three bytes a pixel, so it holds for 8-bit RGB files without alpha. qRgb sets the
        // alpha to 0xFF.
        for (png_uint_32 x = 0; x < width; ++x) pixels.push_back(qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
    }
    // Reads on to the end chunk, so a file cut off after its last row fails too.
    png_read_end(png, nullptr);
    return true;
}

TEST(HostileRequests, PngsOverAMillionPixelsASideReadBackWhole)
{
    QTemporaryDir folder;
    // One very tall and one very wide image, so each side passes the million once. Both use the
    // same file name, the second replacing the first.
    for (const auto& [width, height] : {std::pair{1, 1100000}, std::pair{1100000, 1}}) {
        const QString file = folder.filePath(QStringLiteral("side.png"));
        const QString size = QString::number(width) + "x" + QString::number(height);
        ASSERT_EQ(QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), {"--quiet", "--size", size, "--limit", "20", file}),
                  0);
        std::FILE* in = std::fopen(QFile::encodeName(file).constData(), "rb");
        ASSERT_NE(in, nullptr);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        std::vector<QRgb> pixels;
        png_uint_32 w = 0, h = 0;
        const bool read = DecodeRows(in, png, info, pixels, w, h);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(in);
        ASSERT_TRUE(read) << size.toStdString();
        EXPECT_EQ(w, png_uint_32(width));
        EXPECT_EQ(h, png_uint_32(height));

        ImageSurface expected(width, height);
        // Draws the same image in this process as reference. The command line gives only size and
        // limit, so the view, kind and plane here must equal the renderer's defaults.
        ScanView(expected, {-1.5L, 2.5L, -1.5L, 1.5L}, 20, Grad2, Plane::Parameter(), {});
        const QImage& image = expected.image();
        // Counted and checked once, as an EXPECT per pixel could print 1.1 million failures.
        std::size_t differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) differing += (image.pixel(x, y) | 0xFF000000) != pixels[std::size_t(y) * width + x];
        EXPECT_EQ(differing, 0u) << size.toStdString();
    }
}

// The renderer started by hand (fork and exec), for what QProcess cannot
// set up: a standard error whose reader is gone, and kill -9.
struct Child {
    // Stays -1 if the pipe or the fork fails, so callers check for a positive value before they
    // signal or wait.
    pid_t pid = -1;
    // Starts the renderer with args; with a closed reader, its standard
    // error is a pipe whose reading end is already closed.
    Child(const QStringList& args, bool closedReader)
    {
        int pipeEnds[2] = {-1, -1};
        if (closedReader && pipe(pipeEnds) != 0) return;
        // All words are stored before any pointer is taken, because argv points into their bytes;
        // both are built before the fork, and the list ends in the null that execv needs.
        std::vector<QByteArray> words{QByteArray(QUARZBLUME_RENDER)};
        for (const QString& arg : args) words.push_back(QFile::encodeName(arg));
        std::vector<char*> argv;
        for (QByteArray& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            if (closedReader) {
                // Descriptor 2 becomes the pipe's writing end. The child closes its own copy of
                // the reading end, since a reader open in any process would keep writes from
                // failing.
                dup2(pipeEnds[1], STDERR_FILENO);
                close(pipeEnds[0]);
                close(pipeEnds[1]);
            }
            execv(argv[0], argv.data());
            // _exit skips the test program's exit handlers and does not flush its copied output
            // buffers a second time. It is reached only when execv fails.
            _exit(127);
        }
        // The parent must drop its reading end as well, or the pipe would still have a reader.
        if (closedReader) {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
    }
    // The exit status, or 1000 + the signal that ended it.
    int wait() const
    {
        // Exit statuses end at 255, so adding 1000 keeps signals apart: SIGKILL, 9, gives 1009. A
        // failed waitpid gives -1. The call also reaps the child, so it works once per child.
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }
};

QStringList Everything(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

TEST(HostileRequests, NoWayOfStoppingLeavesAFile)
{
    // Ctrl+C while the reader of standard error is gone (as when the same
    // Ctrl+C ends a `tee`): the message cannot arrive, the run still ends
    // as an interrupt and cleans up.
    {
        QTemporaryDir folder;
        // The wait below lets the renderer open a file in the folder first; an earlier signal
        // would find nothing to clean up and prove little.
        Child child(kSlow + QStringList{"--quiet", folder.filePath("out.png")}, true);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(quarzblume::testing::WaitUntil(
            [&] { return quarzblume::testing::HoldsFileIn(child.pid, folder.path().toStdString()); }));
        ::kill(child.pid, SIGINT);
        // 130 is 128 plus SIGINT, 2. Writing the message to a pipe without a reader raises
        // SIGPIPE, 13, which would end the run first if left at its default.
        EXPECT_EQ(child.wait(), 130) << "not ended by SIGPIPE (1013)";
        EXPECT_TRUE(Everything(folder.path()).isEmpty()) << Everything(folder.path()).join(' ').toStdString();
    }
    // kill -9, which no program can catch: the image has no name while it
    // is written, on a disk's file system and on a memory one.
    for (const QString& base : {QDir::tempPath(), QStringLiteral("/dev/shm")}) {
        QTemporaryDir folder(base + "/quarzblume-XXXXXX");
        ASSERT_TRUE(folder.isValid()) << base.toStdString();
        Child child(kSlow + QStringList{"--quiet", folder.filePath("out.png")}, false);
        ASSERT_GT(child.pid, 0);
        // Killed while it writes the image.
        ASSERT_TRUE(quarzblume::testing::WaitUntil(
            [&] { return quarzblume::testing::HoldsFileIn(child.pid, folder.path().toStdString()); }))
            << base.toStdString();
        ::kill(child.pid, SIGKILL);
        // Also shows that the kill hit a running child: one that had finished by itself would give
        // its exit status.
        EXPECT_EQ(child.wait(), 1000 + SIGKILL);
        EXPECT_TRUE(Everything(folder.path()).isEmpty())
            << base.toStdString() << ": " << Everything(folder.path()).join(' ').toStdString();
    }
}

TEST(HostileRequests, AFolderSwappedMidRenderGetsNothing)
{
    QTemporaryDir folder;
    QDir dir(folder.path());
    ASSERT_TRUE(dir.mkdir("d") && dir.mkdir("elsewhere"));
    QProcess process;
    // A few seconds of work: the swap comes long before the end.
    process.start(QStringLiteral(QUARZBLUME_RENDER), {"--quiet", "--view", "0.7", "0.8", "-0.1", "0", "--limit",
                                                      "3000", "--size", "700x525", dir.filePath("d/x.png")});
    ASSERT_TRUE(process.waitForStarted());
    // Swapped once the renderer holds the folder open, whenever that is.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process.processId());
    // Each entry in /proc's fd folder is a link to what the descriptor has open, so a target equal
    // to the path of d means the renderer holds that folder.
    const auto holdsFolder = [&] {
        for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (QFile::symLinkTarget(fds + "/" + fd) == dir.filePath("d")) return true;
        return false;
    };
    // Also stops when the process has ended, so an early failure does not use up the ceiling; the
    // assertion below then tells the two outcomes apart.
    quarzblume::testing::WaitUntil([&] { return holdsFolder() || process.state() != QProcess::Running; },
                                   quarzblume::testing::kGenerousCeiling, std::chrono::milliseconds(1));
    ASSERT_TRUE(holdsFolder()) << "the renderer never opened its folder";
    // From here the path d leads to elsewhere, while the renderer's open descriptor still refers
    // to the folder now named d.old. Both must end up empty.
    ASSERT_TRUE(dir.rename("d", "d.old"));
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath("d")));
    ASSERT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitCode(), 1);
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(errors.contains("was moved or replaced while the image was being written")) << errors.toStdString();
    EXPECT_TRUE(Everything(dir.filePath("d.old")).isEmpty()) << Everything(dir.filePath("d.old")).join(' ').toStdString();
    EXPECT_TRUE(Everything(dir.filePath("elsewhere")).isEmpty());
}

TEST(HostileRequests, AReplacedFileOfAnotherOwnerLosesItsSetIdBits)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
    QTemporaryDir folder;
    const QByteArray file = QFile::encodeName(folder.filePath("tool.png"));
    QFile old(folder.filePath("tool.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(kBefore);
    old.close();
    // The owner changes first because chown can clear the set-ID bits that the next line sets.
    ASSERT_EQ(chown(file.constData(), 4321, 4321), 0);
    ASSERT_EQ(chmod(file.constData(), 06755), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), {"--quiet", folder.filePath("tool.png")}), 0);
    struct stat st;
    ASSERT_EQ(stat(file.constData(), &st), 0);
    // The test runs as root here, so the file that replaces the old one belongs to root.
    EXPECT_EQ(st.st_uid, 0u);
    // Keeping 06755 would turn another user's set-ID file into one that runs as root; only 0755
    // may remain.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "the set-user-ID and set-group-ID bits go with the owner";

    // The same owner keeps them.
    ASSERT_EQ(chmod(file.constData(), 06755), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), {"--quiet", folder.filePath("tool.png")}), 0);
    ASSERT_EQ(stat(file.constData(), &st), 0);
    // The file already belongs to root from the first run, so owner and bits both stay.
    EXPECT_EQ(st.st_mode & 07777, 06755u);
}

TEST(HostileRequests, StandardOutputAndOddNamesTakeTheImage)
{
    QTemporaryDir folder;
    const QStringList view = {"--julia", "0.3", "0.5", "--size", "90x70"};
    ASSERT_EQ(QProcess::execute(QStringLiteral(QUARZBLUME_RENDER), QStringList(view) << folder.filePath("file.png")), 0);
    // The plain run to a file is the reference for the pipe and for both names below.
    const QImage expected(folder.filePath("file.png"));

    QProcess piped;
    // "-" has no ending to take a format from, so the format is given.
    piped.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(view) << "--format" << "png" << "-");
    ASSERT_TRUE(piped.waitForFinished(60000));
    EXPECT_EQ(piped.exitCode(), 0);
    EXPECT_EQ(QImage::fromData(piped.readAllStandardOutput(), "PNG"), expected) << "the same pixels through a pipe";

    for (const char* name : {"OUT.PNG", "-dash.png"}) {
        QProcess process;
        // The bare name is passed relative to this folder, so the argument really begins with a
        // dash; "--" ends the options before it.
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(view) << "--" << name);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << name << process.readAllStandardError().toStdString();
        // The format is named so that loading does not depend on the ending.
        EXPECT_EQ(QImage(folder.filePath(name), "PNG"), expected) << name;
    }
    // A link to the standard-output device is no file to replace.
    ASSERT_TRUE(QFile::link("/dev/stdout", folder.filePath("stdout.png")));
    QProcess linked;
    linked.start(QStringLiteral(QUARZBLUME_RENDER), {folder.filePath("stdout.png")});
    ASSERT_TRUE(linked.waitForFinished(60000));
    // Status 2, as for the table's other outputs that are not regular files.
    EXPECT_EQ(linked.exitCode(), 2);
    EXPECT_TRUE(linked.readAllStandardError().contains("it is not a regular file"));
}

}  // namespace
