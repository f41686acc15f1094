#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a clean build folder and prints its path.
# Install it with:  apt-get install ./build-package/quarzblume_*.deb
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"
# dpkg-shlibdeps (dpkg-dev) and file work out the package's dependencies.
# shellcheck disable=SC2086 # a list of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES dpkg-dev file
build="$QUARZBLUME_ROOT/build-package"
rm -rf "$build"
echo "Configuring in $build ..."
# Debian's usual hardening; none of it touches the arithmetic.
cmake -S "$QUARZBLUME_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DBUILD_TESTING=OFF -DQUARZBLUME_BENCH=OFF \
      -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
      -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
echo "Building (about three minutes on two cores) ..."
cmake --build "$build" -- -j"$(nproc)" >/dev/null
echo "Packing the Debian package ..."
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quarzblume_*.deb
