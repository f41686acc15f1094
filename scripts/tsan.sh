#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the engine, the renderer and the window with ThreadSanitizer into
# build-tsan/ and runs their tests there: any data race or lock-order
# problem with a frame in Quarzblume's own code fails the run. Reports
# wholly inside the system libraries, which are not instrumented (Qt's own
# threads, libdbus, libxcb), are suppressed by tests/tsan.supp.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
# shellcheck disable=SC2086 # lists of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES $QUARZBLUME_TEST_PACKAGES
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="suppressions=$QUARZBLUME_ROOT/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1 die_after_fork=0"
quarzblume_build "$QUARZBLUME_ROOT/build-tsan" -DQUARZBLUME_TSAN=ON -DBUILD_TESTING=ON -DQUARZBLUME_BENCH=OFF
cd "$QUARZBLUME_ROOT/build-tsan"
# The tests of the engine, the renderer and the window (the real window
# under Xvfb and the installed tree are the other builds' part). The MPI
# program's checks are too: Open MPI's libraries, not instrumented, load and
# unload plugins that ThreadSanitizer cannot follow. The part-by-part render
# it runs is checked here in one process, with helpers that hand parts back
# (PartRender.*, PartDeal.*).
ctest --output-on-failure -j"$(nproc)" -E '^(LiveWindow|ManagedWindow|LiveExplore|InstalledTree|Mpi)\.'
