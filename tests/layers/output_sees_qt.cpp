// SPDX-License-Identifier: GPL-3.0-or-later
// Must not build: images into files are plain C++ without Qt.
#include <QString>
