// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quarzblume {

// Loads the German catalogue of Qt's base texts and installs it; the application owns the
// translator, which must outlive this call because installing does not take ownership.
bool SpeakGermanInToolkitDialogs(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace quarzblume
