#!/usr/bin/env bash
# Builds Quarzblume and runs every test.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
quarzblume_install_deps
quarzblume_build "$QUARZBLUME_ROOT/build"
cd "$QUARZBLUME_ROOT/build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)"
