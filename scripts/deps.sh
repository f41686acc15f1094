# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the run and test scripts: installs the Debian packages the
# build needs when they are missing (as root), or says what to install.
QUARZBLUME_PACKAGES="cmake ninja-build g++ qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev libpng-dev \
xvfb xauth x11-apps x11-utils openbox xdotool wmctrl imagemagick fonts-dejavu-core fonts-liberation2 qt6-qpa-plugins \
desktop-file-utils appstream man-db"

quarzblume_install_deps() {
    local missing=()
    local package
    for package in $QUARZBLUME_PACKAGES "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Quarzblume needs these Debian packages: ${missing[*]}" >&2
        echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
        echo "or run this script as root, and it installs them itself." >&2
        return 1
    fi
    echo "Installing ${missing[*]} ..."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures (once) and builds the project into $1.
quarzblume_build() {
    local build_dir=$1
    shift
    if [ ! -f "$build_dir/build.ninja" ]; then
        cmake -S "$QUARZBLUME_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$build_dir" -- -j"$(nproc)"
}
