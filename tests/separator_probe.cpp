// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the decimal separator this process's locale gives.
#include <cstdio>

#include "ui/number_text.h"

int main()
{
    std::fputs(QString(quarzblume::SystemDecimalSeparator()).toUtf8().constData(), stdout);
}
