#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quarzblume and starts it.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
quarzblume_install_deps
quarzblume_build "$QUARZBLUME_ROOT/build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Quarzblume is built, but there is no display to show its window on (neither DISPLAY nor" >&2
    echo "WAYLAND_DISPLAY is set). Run this command in a desktop session, or render images without" >&2
    echo "a window:  build/tools/quarzblume-render --help" >&2
    exit 1
fi

# The window's start-up texts ("-1,5") are written with a decimal comma, so
# numbers follow a German locale; everything else keeps the user's settings.
# Set in the program's environment only: the shell would warn where that
# locale is not generated, while the program still finds the comma.
exec env -u LC_ALL LC_NUMERIC=de_DE.UTF-8 "$QUARZBLUME_ROOT/build/app/quarzblume"
