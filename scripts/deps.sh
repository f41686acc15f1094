# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the run, test and package scripts: installs the Debian packages
# they need when they are missing (as root), or says what to install; and
# builds the project.

# What building and running the two programs needs.
QUARZBLUME_RUN_PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins qt6-translations-l10n zlib1g-dev libmpfr-dev \
libavcodec-dev libavformat-dev libswscale-dev \
fonts-dejavu-core fonts-liberation2"
# What the tests and benchmarks need besides: the test frameworks, an X
# server with a window manager and the tools that drive it, image decoders,
# and the validators of the installed files.
QUARZBLUME_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libpng-dev xvfb xauth x11-apps x11-utils openbox xdotool \
wmctrl xclip imagemagick desktop-file-utils appstream man-db parallel openmpi-bin libopenmpi-dev iproute2"

# Whether a package is installed: configured, or unpacked and configured
# with only its triggers still to run.
quarzblume_installed() {
    case "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" in
        installed | triggers-pending | triggers-awaited) return 0 ;;
        *) return 1 ;;
    esac
}

# Runs an apt-get command; while another program holds the package
# manager's lock (an automatic update on a fresh machine, say), says so once
# and waits for it instead of failing.
quarzblume_apt_get() {
    local log said=no
    log=$(mktemp)
    while ! apt-get "$@" 2>"$log"; do
        if ! grep -qE 'Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock' "$log"; then
            cat "$log" >&2
            rm -f "$log"
            return 1
        fi
        if [ "$said" = no ]; then
            echo "Waiting for the package manager: another program (apt, dpkg or an automatic update) is using it ..." >&2
            said=yes
        fi
        sleep 3
    done
    rm -f "$log"
}

# quarzblume_install_deps PACKAGE...: installs the missing ones.
quarzblume_install_deps() {
    local missing=()
    local package
    for package in "$@"; do
        quarzblume_installed "$package" || missing+=("$package")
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
    quarzblume_apt_get update -qq && quarzblume_apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# quarzblume_build DIR [CMAKE_OPTION...]: configures DIR when it is new or
# options are given, then builds QUARZBLUME_TARGETS (everything when unset).
quarzblume_build() {
    local build_dir=$1
    shift
    if [ ! -f "$build_dir/build.ninja" ] || [ $# -gt 0 ]; then
        cmake -S "$QUARZBLUME_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    # shellcheck disable=SC2086 # the targets are words
    cmake --build "$build_dir" ${QUARZBLUME_TARGETS:+--target $QUARZBLUME_TARGETS} -- -j"$(nproc)"
}
