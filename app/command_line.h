// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line, read before any display is opened:
// --help and --version answer on a console too, and a mistake is named.
#pragma once

#include <string>
#include <vector>

namespace quarzblume {

struct WindowCommand {
    enum Action { Run, Help, Version, Mistake };
    Action action = Run;
    std::string mistake;  // for Mistake: what is wrong, one line
    bool explore = false;  // --explore: "Entdecken" opens beside the window
    std::string exploreFile{};  // --explore FILE: and goes to FILE's place
};

// The usage --help prints, its options made from the option rows.
extern const std::string kWindowUsage;

// args: the arguments after the program's name. Qt's own options (such as
// -platform NAME or -style NAME, with one dash or two) are left for Qt.
WindowCommand ParseWindowArguments(const std::vector<std::string>& args);

}  // namespace quarzblume
