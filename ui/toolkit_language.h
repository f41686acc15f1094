// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's own texts (the file dialog, the buttons of its standard
// boxes) in the window's language, German, whatever the user's locale: the
// window's own texts are German already and stay as they are.
#pragma once

class QCoreApplication;

namespace quarzblume {

// Loads the toolkit's German translations into application; false when
// they are not installed (Debian's qt6-translations-l10n).
bool SpeakGermanInToolkitDialogs(QCoreApplication& application);

}  // namespace quarzblume
