#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Quarzblume and runs every test: once as it ships, once more built
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
# shellcheck disable=SC2086 # lists of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES $QUARZBLUME_TEST_PACKAGES
export QT_QPA_PLATFORM=offscreen

quarzblume_build "$QUARZBLUME_ROOT/build" -DBUILD_TESTING=ON -DQUARZBLUME_BENCH=ON -DQUARZBLUME_REQUIRE_MPI=ON
(cd "$QUARZBLUME_ROOT/build" && ctest --output-on-failure -j"$(nproc)")

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
quarzblume_build "$QUARZBLUME_ROOT/build-sanitize" -DQUARZBLUME_SANITIZE=ON -DBUILD_TESTING=ON -DQUARZBLUME_BENCH=OFF \
    -DQUARZBLUME_REQUIRE_MPI=ON
(cd "$QUARZBLUME_ROOT/build-sanitize" && ctest --output-on-failure -j"$(nproc)")
