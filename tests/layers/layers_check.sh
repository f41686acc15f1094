#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The build holds the layers: each probe includes a header across a line
# that no folder may cross, and must fail to compile for that header alone;
# a probe whose header is "builds" includes what its folder may, and must build;
# one whose header is "assert:TEXT" must fail on a static assertion saying TEXT.
#   layers_check.sh BUILD_DIR PROBE HEADER ...   (pairs of a probe target and the header it reaches for)
set -u
build=$1
shift
failures=0
while [ $# -ge 2 ]; do
    probe=$1 header=$2
    shift 2
    if output=$(cmake --build "$build" --target "$probe" 2>&1); then
        if [ "$header" = builds ]; then
            echo "$probe: built, as it may"
            continue
        fi
        if [ "${header#assert:}" != "$header" ]; then
            echo "FAIL: $probe built: no assertion refused it"
        else
            echo "FAIL: $probe built: $header was reachable"
        fi
        failures=$((failures + 1))
    elif [ "${header#assert:}" != "$header" ] && grep -qF "static assertion failed: ${header#assert:}" <<<"$output"; then
        echo "$probe: refused, ${header#assert:}"
    elif [ "$header" != builds ] && grep -q "fatal error: $header: No such file or directory" <<<"$output"; then
        echo "$probe: refused, $header not found"
    else
        echo "FAIL: $probe failed for another reason:"
        echo "$output" | tail -n 5
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || exit 1
echo "all passed"
