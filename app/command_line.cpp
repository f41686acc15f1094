// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <string_view>

namespace quarzblume {

namespace {

// The program's own options: a row each, from which the usage is made.
struct WindowOption {
    const char* names;  // as the usage shows them
    const char* help;
    WindowCommand::Action action;
    bool WindowCommand::*flag;  // for Run: what the option sets
};

// The flag may be null only in rows whose action isn't Run, since ParseWindowArguments writes
// through it for Run. Several names in a row must be separated by exactly ", ", where OptionNamed
// splits them.
constexpr WindowOption kWindowOptions[] = {
    {"-h, --help", "show this text", WindowCommand::Help, nullptr},
    {"-v, --version", "show the version", WindowCommand::Version, nullptr},
    {"--explore", "open the explorer window (\"Entdecken\") too", WindowCommand::Run, &WindowCommand::explore},
};

// Where the option's help begins.
constexpr std::size_t kHelpColumn = 17;

std::string OptionLines()
{
    std::string lines;
    for (const WindowOption& option : kWindowOptions) {
        std::string line = std::string("  ") + option.names;
        // Pads to the help column, or two past a longer name, so the text is never cut: "  -v,
        // --version" has 15 characters and grows to 17.
        line.resize(std::max(kHelpColumn, line.size() + 2), ' ');
        lines += line + option.help + "\n";
    }
    return lines;
}

// Which row names arg, if any.
const WindowOption* OptionNamed(std::string_view arg)
{
    for (const WindowOption& option : kWindowOptions) {
        std::string_view names(option.names);
        while (!names.empty()) {
            const std::size_t comma = names.find(", ");
            // Without a comma the count is npos and substr takes all that is left, so the last
            // name needs no case of its own. "-h, --help" gives "-h", then "--help" from position
            // 4.
            if (names.substr(0, comma) == arg) return &option;
            names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 2);
        }
    }
    return nullptr;
}

// The toolkit's options (without their dash), by whether a value follows.
constexpr std::string_view kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
// A name in neither list is refused before main creates QApplication; one in the wrong list makes
// the parser misjudge the argument after it.
constexpr std::string_view kToolkitOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "display", "geometry", "title", "name", "style", "stylesheet"};

template <std::size_t N>
bool Contains(const std::string_view (&names)[N], std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

// Built while the program starts, so initialisers of globals in other source files must not read
// it.
const std::string kWindowUsage =
    "Usage: quarzblume [options]\n"
    "Explorer for Mandelbrot-type sets and their Julia sets: opens the window.\n"
    "\n" +
    OptionLines() +
    "\n"
    "With --explore FILE, the explorer goes to the place of FILE: an image saved\n"
    "by Quarzblume, or a recipe.\n"
    "\n"
    "Qt's own options (such as -platform NAME, -display DISPLAY or -style NAME)\n"
    "are accepted too. Images without a window: quarzblume-render --help.\n"
    "See quarzblume(1).\n";

// The first Help, Version or Mistake ends the reading, and later arguments go unchecked. No
// arguments at all give Run.
WindowCommand ParseWindowArguments(const std::vector<std::string>& args)
{
    WindowCommand command;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-?") return {WindowCommand::Help, {}};
        if (const WindowOption* option = OptionNamed(arg)) {
            if (option->action != WindowCommand::Run) return {option->action, {}};
            command.*option->flag = true;
            // --explore may name the file whose place the explorer opens on.
            if (option->flag == &WindowCommand::explore && i + 1 < args.size() && !args[i + 1].empty() &&
                args[i + 1].front() != '-')
                command.exploreFile = args[++i];
            continue;
        }
        // The size test comes first because front() needs a non-empty string; it also rejects a
        // lone "-".
        if (arg.size() < 2 || arg.front() != '-') return {WindowCommand::Mistake, "unexpected argument '" + arg + "'"};
        std::string_view name(arg);
        name.remove_prefix(name.starts_with("--") ? 2 : 1);
        // "--style=NAME" is looked up as "style"; the position is kept to tell below that the
        // value is already there.
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos) name = name.substr(0, equals);
        if (Contains(kToolkitFlags, name)) continue;
        if (Contains(kToolkitOptionsWithValue, name)) {
            if (equals != std::string_view::npos) continue;
            // Steps over the value, so it isn't read as an option even if it starts with a dash.
            if (++i >= args.size()) return {WindowCommand::Mistake, "option '" + arg + "' needs a value"};
            continue;
        }
        return {WindowCommand::Mistake, "unknown option '" + arg + "'"};
    }
    return command;
}

}  // namespace quarzblume
