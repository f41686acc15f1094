// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: the engine is plain C++ without Qt.
#include <QString>
