#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder and checks the installed tree as a
# distribution would: the menu entry, the AppStream data, the manual pages,
# the installed renderer against the build's own, and the installed window
# program's --version.
#   install_check.sh BUILD_DIR BUILD_RENDERER VERSION
set -euo pipefail
build=$1
renderer=$2
version=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
id=org.quarzblume.Quarzblume
failures=0
check() {  # check WHAT COMMAND...: runs it, reports it
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

for file in bin/quarzblume bin/quarzblume-render share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/16x16/apps/$id.png \
            share/icons/hicolor/256x256/apps/$id.png share/man/man1/quarzblume.1.gz \
            share/man/man1/quarzblume-render.1.gz share/doc/quarzblume/copyright; do
    check "installed: $file" test -s "$usr/$file"
done
check "desktop-file-validate" desktop-file-validate "$usr/share/applications/$id.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml"
for page in quarzblume quarzblume-render; do
    warnings=$(MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null || true)
    check "man --warnings $page.1 (${warnings:-no warnings})" test -z "$warnings"
    check "man $page.1 renders" bash -c "MANWIDTH=80 man -l '$usr/share/man/man1/$page.1.gz' | grep -q 'EXIT STATUS'"
done

args=(--quiet --julia 0.3 0.5 --kind 2 --limit 60 --size 97x61 --colours clTeal clRed '#102030' clCream clBtnFace clGray)
"$renderer" "${args[@]}" "$root/built.png"
"$usr/bin/quarzblume-render" "${args[@]}" "$root/installed.png"
check "the installed renderer draws the build's image byte for byte" cmp "$root/built.png" "$root/installed.png"
check "the installed renderer finds its video encoder and writes a video" \
    "$usr/bin/quarzblume-render" --quiet --film 3 --to 0 1 0 0.75 --size 64x48 --video "$root/installed.mkv"
check "quarzblume-render --version" bash -c "'$usr/bin/quarzblume-render' --version | grep -qx 'quarzblume-render $version'"
check "quarzblume --version without a display" \
    bash -c "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '$usr/bin/quarzblume' --version | grep -qx 'quarzblume $version'"
check "quarzblume --help without a display" \
    bash -c "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '$usr/bin/quarzblume' --help | grep -q '^Usage: quarzblume'"
check "quarzblume --bogus: one line and a pointer to --help, exit 2" bash -c "
    out=\$(env -u DISPLAY '$usr/bin/quarzblume' --bogus 2>&1); status=\$?
    [ \$status -eq 2 ] && [ \"\$out\" = \"quarzblume: unknown option '--bogus'
Try 'quarzblume --help' for more information.\" ]"
check "quarzblume --help to a full standard output: exit 1" \
    bash -c "env -u DISPLAY '$usr/bin/quarzblume' --help >/dev/full 2>/dev/null; [ \$? -eq 1 ]"
check "the desktop entry runs the program directly and names its window class" \
    bash -c "grep -qx 'Exec=quarzblume' '$usr/share/applications/$id.desktop' &&
             grep -qx 'StartupWMClass=Quarzblume' '$usr/share/applications/$id.desktop'"

if [ "$failures" -ne 0 ]; then
    echo "$failures installed-tree checks failed"
    exit 1
fi
