// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

namespace quarzblume {

// Sorts the window program's arguments into run, help, version or mistake. The parser goes from
// left to right and returns at the first argument that settles the outcome, so "--help --bogus"
// gives help and "--bogus --help" a mistake. Names found in the two toolkit tables are stepped
// over, not stored, so the toolkit must be given the original arguments.
const char* const kWindowUsage =
    "Usage: quarzblume [options]\n"
    "Explorer for Mandelbrot-type sets and their Julia sets: opens the window.\n"
    "\n"
    "  -h, --help     show this text\n"
    "  -v, --version  show the version\n"
    "\n"
    "Qt's own options (such as -platform NAME, -display DISPLAY or -style NAME)\n"
    "are accepted too. Images without a window: quarzblume-render --help.\n"
    "See quarzblume(1).\n";

namespace {

// The toolkit's options (without their dash), by whether a value follows.
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
// A name listed among the flags instead would leave its separate value to be rejected as an
// unexpected argument.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "title", "name", "style", "stylesheet"};

template <std::size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

WindowCommand ParseWindowArguments(const std::vector<std::string>& args)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help" || arg == "-?") return {WindowCommand::Help, {}};
        if (arg == "-v" || arg == "--version") return {WindowCommand::Version, {}};
        // The size test comes first, so an empty argument never reaches front(); a lone "-" is a
        // mistake too.
        if (arg.size() < 2 || arg.front() != '-') return {WindowCommand::Mistake, "unexpected argument '" + arg + "'"};
        std::string_view name(arg);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        const std::size_t equals = name.find('=');
        // "--style=fusion" is looked up as "style"; equals still records that a value was
        // attached.
        if (equals != std::string_view::npos) name = name.substr(0, equals);
        if (Contains(kToolkitFlags, name)) continue;
        if (Contains(kToolkitOptionsWithValue, name)) {
            if (equals != std::string_view::npos) continue;
            // Steps over the value unread: in "-title --help", "--help" is the title.
            if (++i >= args.size()) return {WindowCommand::Mistake, "option '" + arg + "' needs a value"};
            continue;
        }
        return {WindowCommand::Mistake, "unknown option '" + arg + "'"};
    }
    return {};
}

}  // namespace quarzblume
