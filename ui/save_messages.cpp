// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/save_messages.h"

#include <QFileInfo>
#include <QStringList>

#include "engine/faults.h"
#include "output/video_encoder.h"

#include <cerrno>

namespace quarzblume {

// Turns the result of a failed save into German text for the user. SaveFailureText chooses by how
// the work ended and puts the path in front of a reason, which comes from the file problem, the
// video module's state or, where these lead to it, the system's error number. The reasons are
// clauses without a capital or full stop of their own, because they are set after a colon in a
// longer sentence; new ones should keep that form. Memory refusals and arithmetic faults bring
// their whole text and leave out the path.
QString SystemReason(int error)
{
    // Two case labels of equal value do not compile, so a new one must differ from the rest on
    // each platform; EAGAIN and EWOULDBLOCK, for example, are the same number on Linux.
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung zum Schreiben");
    case ENOSPC:
        return QStringLiteral("kein Platz mehr auf dem Datenträger");
    case EDQUOT:
        return QStringLiteral("das Speicherkontingent ist erschöpft");
    case EROFS:
        return QStringLiteral("das Dateisystem ist nur zum Lesen eingehängt");
    case EFBIG:
        return QStringLiteral("die Datei würde größer, als das Dateisystem erlaubt");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
    case ENOMEM:
        return QStringLiteral("nicht genug Arbeitsspeicher");
    case ENOENT:
        return QStringLiteral("die Datei oder ihr Ordner ist nicht mehr da");
    case ENOTDIR:
        return QStringLiteral("ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("das ist ein Ordner");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist länger, als das Dateisystem erlaubt");
    case ELOOP:
        return QStringLiteral("zu viele symbolische Verknüpfungen im Pfad");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("zu viele offene Dateien");
    case ETXTBSY:
    case EBUSY:
        return QStringLiteral("die Datei ist in Gebrauch");
    case ESTALE:
        return QStringLiteral("der Ordner wurde verschoben oder ersetzt");
    // Keeps the number, so that an error without a text can still be looked up: 71 gives "das
    // System meldet den Fehler Nr. 71".
    default:
        return QStringLiteral("das System meldet den Fehler Nr. %1").arg(error);
    }
}

namespace {

// Works on the name alone, so it also serves for a folder that does not exist: "bilder/a.png" with
// /tmp as the current folder gives "/tmp/bilder".
QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// What stood in the way of the file, in German.
QString FileReason(const Outcome& outcome, const QString& path)
{
    // There is no default, so that a compiler which checks enum switches can point out a new
    // FileProblem without a text.
    switch (outcome.problem) {
    case FileProblem::Folder:
        return QStringLiteral("„%1“ ist ein Ordner; bitte einen Dateinamen angeben").arg(path);
    case FileProblem::NotAFile:
    case FileProblem::NotOwn:
        return QStringLiteral("„%1“ ist keine gewöhnliche Datei (ein Gerät, eine FIFO oder ein Socket) und wird nie "
                              "überschrieben")
            .arg(path);
    case FileProblem::NoFolder:
        return QStringLiteral("den Ordner „%1“ gibt es nicht").arg(FolderOf(path));
    case FileProblem::NotAFolder:
        return QStringLiteral("„%1“ ist kein Ordner").arg(FolderOf(path));
    case FileProblem::NameTooLong:
    case FileProblem::NoRoomBeside:
        return QStringLiteral("der Name ist länger, als das Dateisystem erlaubt");
    case FileProblem::LinkLoop:
    case FileProblem::LinkUnreadable:
        return QStringLiteral("zu viele symbolische Verknüpfungen im Pfad");
    case FileProblem::FolderMoved:
        return QStringLiteral("der Ordner „%1“ wurde verschoben oder ersetzt, während das Bild geschrieben wurde")
            .arg(FolderOf(path));
    case FileProblem::InUse:
    case FileProblem::Unsettled:
        return QStringLiteral("ein anderes Programm schreibt gerade dieselbe Datei");
    case FileProblem::NoPermission:
    case FileProblem::System:
    // These three say too little by themselves, so they leave the switch and the error number
    // decides.
    case FileProblem::None:
        break;
    }
    // An error of 0 means that no number was recorded, and SystemReason would otherwise report an
    // error Nr. 0.
    return outcome.error ? SystemReason(outcome.error) : QStringLiteral("ein unbekannter Fehler");
}

// What is wrong with the video encoder module, in German.
QString ModuleReason(const ModuleState& m)
{
    const QString file = QString::fromStdString(m.file);
    switch (m.problem) {
    case ModuleProblem::None:
        break;
    case ModuleProblem::NotBuilt:
        return QStringLiteral("dieses Programm wurde ohne die Bibliotheken von FFmpeg gebaut und kann keine Videos "
                              "schreiben; bitte Einzelbilder (PNG) wählen");
    // No file was found, so the message gives the module's expected name and the folders searched,
    // where the other cases give m.file. Looking in /a and /b gives "gesucht in /a und /b".
    case ModuleProblem::Missing: {
        QStringList folders;
        for (const std::string& folder : m.lookedIn) folders << QString::fromStdString(folder);
        return QStringLiteral("das Video-Modul %1 fehlt (gesucht in %2); bitte Quarzblume neu installieren oder "
                              "Einzelbilder (PNG) wählen")
            .arg(QString::fromLatin1(kVideoModuleName), folders.join(QStringLiteral(" und ")));
    }
    case ModuleProblem::Unreadable:
        // Both texts go into one arg() call, which fills the places in a single pass; with chained
        // calls, a "%2" inside a file name would be taken for a place to fill. The other messages
        // that combine a path with a second text do the same.
        return QStringLiteral("das Video-Modul „%1“ lässt sich nicht lesen: %2").arg(file, SystemReason(m.error));
    case ModuleProblem::NotRegular:
        return QStringLiteral("das Video-Modul „%1“ ist keine gewöhnliche Datei").arg(file);
    case ModuleProblem::TooLarge:
        return QStringLiteral("das Video-Modul „%1“ ist größer als jedes solche Modul").arg(file);
    case ModuleProblem::NotElf:
        return QStringLiteral("das Video-Modul „%1“ ist keine Programmbibliothek für diesen Rechner").arg(file);
    case ModuleProblem::CutShort:
        return QStringLiteral("das Video-Modul „%1“ ist unvollständig; bitte Quarzblume neu installieren").arg(file);
    case ModuleProblem::NoEntry:
        return QStringLiteral("„%1“ ist kein Video-Modul von Quarzblume").arg(file);
    case ModuleProblem::LoadFailed:
        return QStringLiteral("das Video-Modul „%1“ lässt sich nicht laden: %2")
            .arg(file, QString::fromStdString(m.detail));
    }
    // None leads here and gives an empty reason, so callers should ask only when the module has a
    // problem.
    return {};
}

}  // namespace

QString MemoryRefusalText(const MemoryNeed& need)
{
    // Rounds up to whole MiB, so that a small amount does not show as 0: 1 byte and 1,048,576
    // bytes both give 1, and 1,048,577 bytes give 2.
    const auto mib = [](std::uint64_t bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); };
    // The single calls fill the lowest place left, so width and height take %1 and %2, and the
    // last call fills %3 and %4. Chaining is harmless here because numbers contain no percent
    // sign.
    return QStringLiteral("Für ein Bild von %1 × %2 Pixeln reicht der Arbeitsspeicher nicht: es braucht mindestens "
                          "%3 MiB, zu haben sind höchstens %4 MiB. Bitte eine kleinere Größe wählen")
        .arg(need.width)
        .arg(need.height)
        .arg(mib(need.total()), mib(need.available));
}

QString SaveFailureText(const Outcome& outcome, const QString& path)
{
    switch (outcome.end) {
    case Outcome::End::Fault:  // an arithmetic fault of the image: the window's own message
        return QString::fromUtf8(FaultMessage(outcome.fault));
    case Outcome::End::NoMemory:
        // A total above 0 means that the need was worked out, so the message can give the size and
        // both amounts. Otherwise memory ran out without such figures, and the general sentence
        // has to do.
        if (outcome.memory.total() > 0) return MemoryRefusalText(outcome.memory);
        return QStringLiteral("%1 wurde nicht gespeichert: nicht genug Arbeitsspeicher").arg(path);
    case Outcome::End::NoResource:
        return QStringLiteral("%1 wurde nicht gespeichert: das System gab keinen weiteren Thread her").arg(path);
    case Outcome::End::EncoderFailed:
        return QStringLiteral("%1 wurde nicht gespeichert: der Video-Encoder meldet „%2“")
            .arg(path, QString::fromStdString(outcome.detail));
    case Outcome::End::NoVideoModule:
        return QStringLiteral("%1 wurde nicht gespeichert: %2").arg(path, ModuleReason(outcome.module));
    // These ends have no text of their own; the last line builds one from outcome.problem and
    // outcome.error.
    case Outcome::End::Done:
    case Outcome::End::Cancelled:
    case Outcome::End::FileRefused:
    case Outcome::End::WriteFailed:
    case Outcome::End::HelperFailed:
    case Outcome::End::HelperLost:
        break;
    }
    // For /tmp/a.png with FileProblem::System and ENOSPC this gives "/tmp/a.png wurde nicht
    // gespeichert: kein Platz mehr auf dem Datenträger".
    return QStringLiteral("%1 wurde nicht gespeichert: %2").arg(path, FileReason(outcome, path));
}

}  // namespace quarzblume
