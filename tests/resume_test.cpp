// SPDX-License-Identifier: GPL-3.0-or-later
// A stopped image taken up again, tried as a hostile user would: a note or
// partial file altered in every way that matters, two runs on one OUTPUT,
// a FIFO, a socket or a name too long in the partial files' places, files
// left by a run killed at the wrong moment, a folder moved under the run.
// Whatever happens, no run ends with exit 0 and a file that is not the
// uninterrupted render's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <iostream>

#include "tests/wait_until.h"

using namespace quarzblume::testing;

namespace {

// A file that can't be opened reads as empty, just like an empty one. Comparing with the
// uninterrupted render therefore also fails when the output was never made, and the tests need no
// separate check for its existence.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The QFile closes when it goes out of scope, so the bytes are
// written out before a run started afterwards looks for them.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// The status keeps its -1 when a run did not end by itself, a value that matches none of the exit
// codes the tests expect.
struct RunResult {
    int status = -1;
    QString errors;
};

// About a second of work on two cores, in five parts, slow enough on one
// core to be stopped after the second; and one six times slower, for runs
// that must outlast another's start.
const QStringList kImage = {"--quiet", "--size", "1200x900", "--view", "0.7", "0.8", "0.05", "0.15", "--limit", "500"};
const QStringList kSlowImage = {"--quiet", "--size", "1200x900", "--view", "0.7", "0.8", "0.05", "0.15", "--limit", "3000"};

// Runs the program to its end with folder as its working directory, so plain names in args land
// there. A run that can't start, outlasts the ceiling or dies of a signal gives status -1 and no
// error text; on a timeout the QProcess destructor kills the child.
RunResult Render(const QStringList& args, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(QUARZBLUME_RENDER), args);
    RunResult run;
    if (!process.waitForFinished(CeilingMs() * 5) || process.exitStatus() != QProcess::NormalExit) return run;
    run.status = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The note's text with a field changed and its check line made right
// again: an alteration only the partial file itself can give away.
QByteArray Rechecked(QByteArray note, const char* field, const QByteArray& value)
{
    // The match takes in the newlines on both sides, so "\nparts 3\n" becomes "\nparts 2\n" and a
    // longer field name ending in the same letters is not hit. The field must be in the note, and
    // not on its first line, which has no newline before it.
    note.replace(QRegularExpression(QStringLiteral("\n%1 [^\n]*\n").arg(field)).match(QString::fromLatin1(note)).captured(0).toLatin1(),
                 "\n" + QByteArray(field) + " " + value + "\n");
    // The sum covers every byte before the last "check ", so it has to be taken after the field is
    // replaced. The old check line is dropped with whatever followed it.
    const qsizetype check = note.lastIndexOf("check ");
    const QByteArray body = note.left(check);
    char line[32];
    // Eight hex digits, padded with zeros. With "check " and the newline that makes 15 characters,
    // well within the buffer.
    std::snprintf(line, sizeof line, "check %08lx\n",
                  crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    return body + line;
}

// One case for expectEveryResumeRight. alter gets copies of the stopped run's files and may change
// either or both; what names the case in failure messages.
struct Alteration {
    const char* what;
    std::function<void(QByteArray& partial, QByteArray& note)> alter;
    bool takenUp;  // whether the run may go on from the partial file (else it starts over, saying why)
};

// A test calls prepare first, as restore and expectEveryResumeRight work from the name, partial,
// note and whole it fills in. GoogleTest makes a new fixture for each test, so each has a
// temporary folder of its own.
class Resume : public ::testing::Test {
protected:
    // The uninterrupted file, and a run of the same image stopped once its
    // partial file has a third of it: the partial file and note it left.
    void prepare(const QString& extension, const QStringList& image = kImage)
    {
        name = "out." + extension;
        // The reference gets a name of its own, so later runs on the output don't overwrite it and
        // leftOver can filter it out.
        ASSERT_EQ(Render(QStringList(image) << "whole." + extension, dir.path()).status, 0);
        whole = Contents(dir.filePath("whole." + extension));
        QProcess stopped;
        stopped.setWorkingDirectory(dir.path());
        // One thread makes the run slower, leaving time to stop it between a third of the file and
        // its end.
        stopped.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(image) << "--threads" << "1" << "--resume" << name);
        ASSERT_TRUE(stopped.waitForStarted());
        // A QFileInfo caches what it read, so each poll makes a new one. With a whole file of
        // 900,000 bytes, the signal would go out once the partial file has 300,000.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path(name + ".partial")).size() >= whole.size() / 3; }));
        ::kill(static_cast<pid_t>(stopped.processId()), SIGINT);
        // The files are read only after the process has ended, since it may still write to both
        // after the signal.
        ASSERT_TRUE(stopped.waitForFinished(CeilingMs()));
        // 130 is 128 plus SIGINT's number 2. The program has to return it itself, after catching
        // the signal.
        ASSERT_EQ(stopped.exitCode(), 130);
        partial = Contents(path(name + ".partial"));
        note = Contents(path(name + ".partial-state"));
        // With an empty note, or a partial file already complete, the tests would no longer
        // exercise a resume from the middle.
        ASSERT_FALSE(note.isEmpty());
        ASSERT_LT(partial.size(), whole.size());
    }
    // Puts the stopped run's files back, altered by alter.
    void restore(const std::function<void(QByteArray& partial, QByteArray& note)>& alter)
    {
        // Without this, the finished image of the case before could pass for the result of the
        // next.
        QFile::remove(path(name));
        // alter works on copies, so the members stay as the stopped run left them and every case
        // starts from the same bytes.
        QByteArray p = partial, n = note;
        alter(p, n);
        Put(path(name + ".partial"), p);
        Put(path(name + ".partial-state"), n);
    }
    // Each alteration, then --resume: exit 0, and the uninterrupted file.
    void expectEveryResumeRight(const std::vector<Alteration>& cases)
    {
        for (const Alteration& c : cases) {
            restore(c.alter);
            // The arguments are kImage's, so prepare must have been called with its default image.
            const RunResult run = Render(QStringList(kImage) << "--resume" << name, dir.path());
            EXPECT_EQ(run.status, 0) << c.what << ": " << run.errors.toStdString();
            EXPECT_EQ(Contents(path(name)), whole) << c.what;
            // Checked both ways: the message must appear when takenUp is false and must not when
            // it is true.
            EXPECT_EQ(run.errors.contains("was not taken up"), !c.takenUp) << c.what << ": " << run.errors.toStdString();
            EXPECT_TRUE(leftOver().isEmpty()) << c.what << ": " << leftOver().join(' ').toStdString();
        }
    }
    QString path(const QString& file) const { return dir.filePath(file); }
    QStringList leftOver() const
    {
        // Hidden brings in names with a leading dot, such as ".out.png.qb-new", and System brings
        // in FIFOs and sockets, which the listing would otherwise pass over. The names come
        // sorted, which a comparison with a fixed list relies on.
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        names.removeAll(name);
        names.removeIf([](const QString& n) { return n.startsWith("whole."); });
        return names;
    }

    QTemporaryDir dir;
    QString name;
    QByteArray whole, partial, note;
};

// Takes its array by value, so the caller's bytes stay unchanged until the result is assigned. The
// position must lie within the array.
QByteArray WithByte(QByteArray bytes, qsizetype at, char value)
{
    bytes[at] = value;
    return bytes;
}

TEST_F(Resume, AnAlteredPngNoteOrPartialFileIsNeverTrusted)
{
    prepare("png");
    // Reads a decimal field from the note as the stopped run left it, so it is of use only after
    // prepare. A missing field gives 0.
    const auto number = [this](const char* field) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\n%1 ([0-9]+)\n").arg(field)).match(QString::fromLatin1(note));
        return m.captured(1).toLongLong();
    };
    const QByteArray partsLess = QByteArray::number(number("parts") - 1);
    const QByteArray partsMore = QByteArray::number(number("parts") + 1);
    const QByteArray bytesLess = QByteArray::number(number("bytes") - 1);
    // No Adler-32 sum can be fffffffb: both its 16-bit halves exceed 65520, the most a half can
    // hold. Putting "1" before the parts turns 2 into 12 under the old check line. Byte 19 is the
    // lowest of the PNG width, so 1200 (0x04B0) becomes 1151 (0x047F). An empty note counts as
    // takenUp because the run is expected to start over without a message.
    expectEveryResumeRight({
        {"as the run left them", [](QByteArray&, QByteArray&) {}, true},
        {"parts one less", [&](QByteArray&, QByteArray& n) { n = Rechecked(n, "parts", partsLess); }, false},
        {"parts one more", [&](QByteArray&, QByteArray& n) { n = Rechecked(n, "parts", partsMore); }, false},
        {"bytes one less", [&](QByteArray&, QByteArray& n) { n = Rechecked(n, "bytes", bytesLess); }, false},
        {"adler -5, wrapped", [](QByteArray&, QByteArray& n) { n = Rechecked(n, "adler", "fffffffb"); }, false},
        {"a digit changed, the check left", [](QByteArray&, QByteArray& n) { n.replace("\nparts ", "\nparts 1"); }, false},
        {"a byte of the pixels", [](QByteArray& p, QByteArray&) { p = WithByte(p, p.size() / 2, char(p[p.size() / 2] ^ 0x40)); },
         false},
        {"a byte of the header's size", [](QByteArray& p, QByteArray&) { p = WithByte(p, 19, char(0x7F)); }, false},
        {"the file cut short", [](QByteArray& p, QByteArray&) { p.chop(100); }, false},
        {"no note", [](QByteArray&, QByteArray& n) { n.clear(); }, true},
    });
}

TEST_F(Resume, AnAlteredPpmNoteOrPartialFileIsNeverTrusted)
{
    prepare("ppm");
    const QRegularExpressionMatch m = QRegularExpression("\nparts ([0-9]+)\n").match(QString::fromLatin1(note));
    const QByteArray partsLess = QByteArray::number(m.captured(1).toLongLong() - 1);
    // Flipping a bit with ^ changes the byte whatever it was. Byte 3 follows "P6" and a newline
    // and is the first digit of the width, so 1200 turns into 9200 while the header keeps its
    // length.
    expectEveryResumeRight({
        {"as the run left them", [](QByteArray&, QByteArray&) {}, true},
        {"parts one less, the bytes as they were", [&](QByteArray&, QByteArray& n) { n = Rechecked(n, "parts", partsLess); },
         false},
        {"a byte of the pixels", [](QByteArray& p, QByteArray&) { p = WithByte(p, p.size() - 7, char(p[p.size() - 7] ^ 1)); },
         false},
        {"the header's width", [](QByteArray& p, QByteArray&) { p = WithByte(p, 3, '9'); }, false},
    });
}

TEST_F(Resume, ASecondRunOnTheSameOutputIsRefusedAndTouchesNothing)
{
    prepare("png", kSlowImage);
    // The second run is first left to be refused, then sent SIGINT while it is starting.
    for (const bool interrupted : {false, true}) {
        restore([](QByteArray&, QByteArray&) {});
        QProcess first;
        first.setWorkingDirectory(dir.path());
        first.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(kSlowImage) << "--threads" << "1" << "--resume" << name);
        ASSERT_TRUE(first.waitForStarted());
        // The first holds the partial file once its note is newer.
        const QDateTime before = QFileInfo(path(name + ".partial-state")).lastModified();
        // The second run must not start earlier, or it could get hold of the partial file first
        // and the roles would be swapped.
        ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path(name + ".partial-state")).lastModified() != before; }));
        QProcess second;
        second.setWorkingDirectory(dir.path());
        second.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(kSlowImage) << "--resume" << name);
        ASSERT_TRUE(second.waitForStarted());
        // A SIGINT that arrives before the program catches it would kill the process outright,
        // giving neither of the exit codes accepted below.
        if (interrupted && WaitUntilCatching(static_cast<pid_t>(second.processId()), SIGINT))
            ::kill(static_cast<pid_t>(second.processId()), SIGINT);
        ASSERT_TRUE(second.waitForFinished(CeilingMs()));
        const QString said = QString::fromUtf8(second.readAllStandardError());
        // In the interrupted pass the signal and the refusal race, so either outcome is right. The
        // message is demanded only with exit code 1, as a run stopped by the signal may not have
        // got that far.
        EXPECT_TRUE(second.exitCode() == 1 || (interrupted && second.exitCode() == 130)) << second.exitCode();
        if (second.exitCode() == 1) {
            EXPECT_TRUE(said.contains("is in use by another run")) << said.toStdString();
        }
        ASSERT_TRUE(first.waitForFinished(CeilingMs() * 5));
        // That the second run touched nothing shows in the first: it still finishes, with the
        // right image and no files left beside it.
        EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
        EXPECT_EQ(Contents(path(name)), whole) << "interrupted: " << interrupted;
        EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(' ').toStdString();
    }
}

// Opening a FIFO to read normally blocks until a writer comes. A run that did so would hit
// Render's ceiling and give -1 instead of the 2 expected here.
TEST_F(Resume, WhatIsNoRegularFileIsRefusedWithoutWaiting)
{
    // bind makes the socket's entry in the file system, and closing the descriptor leaves it
    // there. The path has to fit sun_path, which holds 108 bytes on Linux with the final zero.
    const auto socketAt = [](const QString& file) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(file).constData());
        const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        return made;
    };
    // says includes the file name, so a message that blames the other of the two files fails the
    // case.
    const struct {
        const char* what;
        const char* made;
        std::function<bool(const QString&)> make;
        const char* says;
    } cases[] = {
        {"a FIFO as the note", "f.png.partial-state",
         [](const QString& file) { return mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
         "f.png.partial-state: it is not a regular file"},
        {"a FIFO as the partial file", "f.png.partial",
         [](const QString& file) { return mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
         "f.png.partial: it is not a regular file"},
        {"a socket as the partial file", "f.png.partial", socketAt, "f.png.partial: it is not a regular file"},
        {"a folder as the note", "f.png.partial-state",
         [](const QString& file) { return QDir().mkdir(file); }, "f.png.partial-state: it is not a regular file"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.make(path(c.made))) << c.what;
        // The time is only printed, for information; the limit that counts is the ceiling in
        // Render.
        const auto started = std::chrono::steady_clock::now();
        const RunResult run = Render({"--quiet", "--size", "30x20", "--resume", "f.png"}, dir.path());
        std::cout << "[   NOTE   ] " << c.what << ": refused after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
                  << " ms" << std::endl;
        EXPECT_EQ(run.status, 2) << c.what << ": " << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(c.says)) << c.what << ": " << run.errors.toStdString();
        // lstat looks at the entry itself without following a link. The second check shows that
        // the run did not put a regular file in its place.
        struct stat left;
        EXPECT_EQ(lstat(QFile::encodeName(path(c.made)).constData(), &left), 0) << c.what << ": left as it is";
        EXPECT_FALSE(S_ISREG(left.st_mode)) << c.what;
        // The first call clears the folder case and the second the others. The cases share names,
        // so each must be gone before the next is made.
        QDir(path(c.made)).removeRecursively();
        QFile::remove(path(c.made));
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << c.what << ": " << QDir(dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
    }
}

TEST_F(Resume, NamesThatLeaveNoRoomForThePartialFilesAreRefusedAsUnusable)
{
    // A file name may have 255 bytes on common file systems, and the longest suffix,
    // ".partial-state.new", takes 18: 237 + 18 = 255 just fits and 238 does not. At 241
    // ".partial-state" alone would still fit, and at 247 ".partial", yet both must be refused. The
    // longer names are valid themselves but leave too little room for the suffixes.
    for (const int length : {237, 238, 241, 247, 249, 251}) {
        // The length counts the four characters of ".png": 237 is 233 times "n" and the extension.
        const QString longName = QString(length - 4, 'n') + ".png";
        const RunResult run = Render({"--quiet", "--size", "30x20", "--resume", longName}, dir.path());
        if (length <= 237) {
            EXPECT_EQ(run.status, 0) << length << ": " << run.errors.toStdString();
        } else {
            EXPECT_EQ(run.status, 2) << length << ": " << run.errors.toStdString();
            EXPECT_TRUE(run.errors.contains("use a name of at most 237 characters")) << run.errors.toStdString();
        }
        QFile::remove(path(longName));
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << length;
    }
}

TEST_F(Resume, WhatAKilledRunLeftIsTakenUpOrCleared)
{
    prepare("png");
    // A note copy killed before its rename, a note whose partial file was
    // already renamed into place, and a complete image killed between its
    // link and its rename.
    restore([](QByteArray&, QByteArray&) {});
    // The note itself is whole here, so the run has a valid pair to go on from and must only clear
    // the half-written copy.
    Put(path(name + ".partial-state.new"), "half a no");
    ASSERT_EQ(Render(QStringList(kImage) << "--resume" << name, dir.path()).status, 0);
    EXPECT_EQ(Contents(path(name)), whole);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(' ').toStdString();

    // The run above removed both files, so the note now stands alone beside a finished image.
    Put(path(name + ".partial-state"), note);  // its partial file gone
    const RunResult fresh = Render(QStringList(kImage) << "--resume" << name, dir.path());
    EXPECT_EQ(fresh.status, 0);
    EXPECT_FALSE(fresh.errors.contains("not taken up")) << "a note without its file is of no use: " << fresh.errors.toStdString();
    EXPECT_EQ(Contents(path(name)), whole);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(' ').toStdString();

    // This run goes without --resume, so clearing the leftover can't depend on that option.
    Put(path("." + name + ".qb-new"), whole);
    ASSERT_EQ(Render(QStringList(kImage) << name, dir.path()).status, 0);
    EXPECT_TRUE(leftOver().isEmpty()) << leftOver().join(' ').toStdString();
}

TEST_F(Resume, ARunWithoutResumeSaysSoAndClearsOnlyThePartialFileOfItsOwnImage)
{
    prepare("png");
    restore([](QByteArray&, QByteArray&) {});
    const RunResult plain = Render(QStringList(kImage) << name, dir.path());
    EXPECT_EQ(plain.status, 0);
    // Exactly one line, and that despite --quiet.
    EXPECT_EQ(plain.errors.count('\n'), 1) << plain.errors.toStdString();
    EXPECT_TRUE(plain.errors.contains("--resume")) << plain.errors.toStdString();
    EXPECT_EQ(Contents(path(name)), whole);
    EXPECT_TRUE(leftOver().isEmpty()) << "made obsolete: " << leftOver().join(' ').toStdString();

    // Also removes the finished image, so the next run starts with just the stopped run's two
    // files.
    restore([](QByteArray&, QByteArray&) {});
    // The same output name at another size, so the files found there belong to a different image.
    ASSERT_EQ(Render({"--quiet", "--size", "30x20", name}, dir.path()).status, 0);
    EXPECT_EQ(leftOver(), QStringList({name + ".partial", name + ".partial-state"})) << "of another image: kept";
}

TEST_F(Resume, AFolderMovedUnderTheRunKeepsTheCompleteImage)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("d"));
    // No stopped run is needed, so this test fills whole itself instead of calling prepare.
    ASSERT_EQ(Render(QStringList(kImage) << "whole.png", dir.path()).status, 0);
    whole = Contents(path("whole.png"));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(QUARZBLUME_RENDER), QStringList(kImage) << "--resume" << "d/x.png");
    ASSERT_TRUE(process.waitForStarted());
    // Once the partial file has bytes, the run has it open inside "d", and the rename carries it
    // along. An earlier rename could come before the file exists.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(path("d/x.png.partial")).size() > 0; }));
    ASSERT_TRUE(QDir(dir.path()).rename("d", "moved"));
    // An empty folder now stands at the old path, so the path still resolves but no longer leads
    // to the partial file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("d"));
    ASSERT_TRUE(process.waitForFinished(CeilingMs() * 5));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(process.readAllStandardError().contains("move it back and rerun with --resume"));
    EXPECT_TRUE(QDir(path("d")).isEmpty());
    EXPECT_TRUE(QFile::exists(path("moved/x.png.partial"))) << "the complete image is kept";
    // Frees the name, so that the moved folder can go back to where the rerun looks for it.
    ASSERT_TRUE(QDir(path("d")).removeRecursively());
    ASSERT_TRUE(QDir(dir.path()).rename("moved", "d"));
    const RunResult again = Render(QStringList(kImage) << "--resume" << "d/x.png", dir.path());
    EXPECT_EQ(again.status, 0) << again.errors.toStdString();
    // The rerun has to accept the kept file rather than report it and render again.
    EXPECT_FALSE(again.errors.contains("not taken up")) << again.errors.toStdString();
    EXPECT_EQ(Contents(path("d/x.png")), whole);
    EXPECT_EQ(QDir(path("d")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"x.png"});
}

}  // namespace
