#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The MPI renderer on three hosts for real: three network namespaces joined
# by a switch of their own, mpirun on one of them reaching the others by a
# remote-launch agent, the ranks talking over TCP (tests/three_hosts_check.sh
# says what each row shows). Builds what it needs; as root. Exits 0 only when
# every row holds.
#   sudo bash scripts/three_hosts.sh
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
# shellcheck disable=SC2086 # lists of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES openmpi-bin libopenmpi-dev iproute2
# The Release build, as users and the package make it, in a folder of its own.
build=$QUARZBLUME_ROOT/build-release
QUARZBLUME_TARGETS="quarzblume-render quarzblume-render-mpi" \
    quarzblume_build "$build" -DCMAKE_BUILD_TYPE=Release -DQUARZBLUME_REQUIRE_MPI=ON
RENDER=$build/tools/quarzblume-render RENDER_MPI=$build/tools/quarzblume-render-mpi \
    bash "$QUARZBLUME_ROOT/tests/three_hosts_check.sh"
