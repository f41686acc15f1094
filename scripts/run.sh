#!/usr/bin/env bash
# Builds Quarzblume and renders the two start-up images with the headless
# renderer into ./out/.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
quarzblume_install_deps
quarzblume_build "$QUARZBLUME_ROOT/build"
mkdir -p "$QUARZBLUME_ROOT/out"
render="$QUARZBLUME_ROOT/build/tools/quarzblume-render"
"$render" "$QUARZBLUME_ROOT/out/mandel.png"
"$render" --julia 0.5 0 "$QUARZBLUME_ROOT/out/julia.png"
echo "Rendered out/mandel.png (parameter plane) and out/julia.png (Julia set, C = 0.5)."
