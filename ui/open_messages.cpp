// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/open_messages.h"

#include "ui/save_messages.h"

namespace quarzblume {

// Words the reasons why an image cannot be opened, or cannot be drawn exactly, as German
// sentences. The FileRecipe overload hands its problem and error to the switch on RecipeProblem,
// so both give the same text for the same failure. Neither switch has a default, which lets a
// compiler warn about an enumerator without a sentence.
QString OpenFailureText(const FileRecipe& found, const QString& path)
{
    return OpenFailureText(found.problem, path, found.error);
}

QString OpenFailureText(RecipeProblem problem, const QString& path, int error)
{
    switch (problem) {
    case RecipeProblem::Unreadable:
        // The two-argument arg fills both places in one pass, so a "%2" inside the path is not
        // replaced by the reason. Of these cases, this one alone uses error.
        return QStringLiteral("„%1“ lässt sich nicht öffnen: %2").arg(path, SystemReason(error));
    case RecipeProblem::NotRegular:
        return QStringLiteral("„%1“ lässt sich nicht öffnen: es ist keine gewöhnliche Datei").arg(path);
    case RecipeProblem::NotPng:
        return QStringLiteral("„%1“ ist kein PNG-Bild").arg(path);
    case RecipeProblem::Damaged:
        return QStringLiteral("„%1“ ist beschädigt: ein Abschnitt vor den Bilddaten ist unvollständig, oder seine "
                              "Prüfsumme stimmt nicht")
            .arg(path);
    case RecipeProblem::TooMuchBeforeData:
        // The shift by 20 turns the byte limit into whole MiB, rounding down: 4194304 bytes would
        // read as 4.
        return QStringLiteral("„%1“ enthält vor den Bilddaten mehr als %2 MiB; ein mit Quarzblume gespeichertes Bild "
                              "hat dort wenige KiB")
            .arg(path)
            .arg(kMostPngBytesBeforeData >> 20);
    case RecipeProblem::NoRecipe:
        return QStringLiteral("„%1“ trägt kein Rezept: das Bild wurde nicht mit Quarzblume gespeichert").arg(path);
    case RecipeProblem::Malformed:
        return QStringLiteral("Das Rezept in „%1“ ist fehlerhaft oder enthält Fremdes; es wird nicht verwendet")
            .arg(path);
    case RecipeProblem::OtherSize:
        return QStringLiteral("Das Rezept in „%1“ gilt für eine andere Größe als das Bild; es wird nicht verwendet")
            .arg(path);
    // No problem gives an empty string, so a caller can tell it from a failure by isEmpty().
    case RecipeProblem::None:
        break;
    }
    return {};
}

QString OpenUnreadableText(const QString& path, const QString& reason)
{
    return QStringLiteral("„%1“ lässt sich mit den Zahlenformaten dieses Rechners nicht öffnen: %2").arg(path, reason);
}

QString OpenInexactText(OpenInexact what)
{
    switch (what) {
    case OpenInexact::View:
        return QStringLiteral("Das Bild lässt sich im Fenster nicht genau zeichnen: sein Ausschnitt hat mehr Stellen, "
                              "als die Felder fassen (15)");
    case OpenInexact::C:
        return QStringLiteral("Das Bild lässt sich im Fenster nicht genau zeichnen: sein C hat mehr Stellen, als die "
                              "Felder fassen (15)");
    case OpenInexact::Centre:
        return QStringLiteral("Das Bild lässt sich im Fenster nicht genau zeichnen: kein Ausschnitt des kleinen "
                              "Bildes hat sein C genau als Mittelpunkt");
    }
    // Reached only by a value outside the enumerators, as each case above returns.
    return {};
}

}  // namespace quarzblume
