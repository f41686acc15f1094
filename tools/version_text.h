// SPDX-License-Identifier: GPL-3.0-or-later
// What both programs print for --version: name, version, copyright and
// licence, in the form GNU programs use.
#pragma once

#include <string>

namespace quarzblume {

inline std::string VersionText(const std::string& program)
{
    return program + " " QUARZBLUME_VERSION "\n"
           "Copyright (C) 2026 The Quarzblume project.\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quarzblume
