#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The scripts' package check, with apt-get, dpkg-query and id stood in for:
# a package whose triggers are pending counts as installed, and a busy
# package manager is waited for (said once) instead of failing the run.
#   deps_check.sh SCRIPTS_DIR
set -euo pipefail
scripts=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
failures=0
check() {  # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
# The last argument is the package: its name says its state.
for package; do :; done
case "$package" in
    pending-*) echo triggers-pending ;;
    installed-*) echo installed ;;
    half-*) echo half-installed ;;
    *) exit 1 ;;
esac
FAKE
cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
# Busy for the first two calls, then records what it was asked.
count=$(cat "$FAKE_DIR/busy" 2>/dev/null || echo 0)
if [ "$count" -lt 2 ]; then
    echo $((count + 1)) >"$FAKE_DIR/busy"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    exit 100
fi
echo "$*" >>"$FAKE_DIR/calls"
FAKE
printf '#!/bin/sh\necho 0\n' >"$fake/id"
printf '#!/bin/sh\n' >"$fake/sleep"
chmod +x "$fake"/*
export FAKE_DIR=$fake PATH="$fake:$PATH"

run() {  # run PACKAGE...: the install step in a fresh shell; output in $fake/out
    rm -f "$fake/calls" "$fake/busy"
    bash -c 'source "$1/deps.sh"; shift; quarzblume_install_deps "$@"' _ "$scripts" "$@" >"$fake/out" 2>&1
}

run installed-a pending-b
check "installed and trigger-pending packages are not installed again" test ! -e "$fake/calls"
run installed-a half-c missing-d
check "a busy package manager is waited for, and said so once" \
    bash -c "[ \$(grep -c 'Waiting for the package manager' '$fake/out') -eq 1 ]"
check "then the missing and half-installed packages are installed" \
    grep -q -- "install -y -qq --no-install-recommends half-c missing-d" "$fake/calls"

if [ "$failures" -ne 0 ]; then
    echo "$failures package-check checks failed"
    exit 1
fi
