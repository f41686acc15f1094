#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two programs and starts the window.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# A window needs a display: look before installing or building anything.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "There is no display to show Quarzblume's window on (neither DISPLAY nor WAYLAND_DISPLAY is" >&2
    echo "set). Run this command in a desktop session, or render images without a window:" >&2
    echo "  cmake -S . -B build -DBUILD_TESTING=OFF -DQUARZBLUME_BENCH=OFF && cmake --build build --target quarzblume-render" >&2
    echo "  build/tools/quarzblume-render --help" >&2
    exit 1
fi

source "$QUARZBLUME_ROOT/scripts/deps.sh"
# shellcheck disable=SC2086 # a list of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES
# The window, the renderer and the video encoder module that both load
# for a film as a video.
export QUARZBLUME_TARGETS="quarzblume quarzblume-render quarzblume-video"
if [ -f "$QUARZBLUME_ROOT/build/build.ninja" ]; then
    quarzblume_build "$QUARZBLUME_ROOT/build"  # as configured (by the test script, say)
else
    quarzblume_build "$QUARZBLUME_ROOT/build" -DBUILD_TESTING=OFF -DQUARZBLUME_BENCH=OFF
fi
exec "$QUARZBLUME_ROOT/build/app/quarzblume"
