#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The MPI deal's simulator on small traces of its own, whose makespans can
# be worked out by hand. SIM names the simulator.
set -u
: "${SIM:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# trace FILE PARTS COST...: a 100-pixel-wide PNG of PARTS parts of 10 rows;
# part p's scan takes the p-th COST (the last one for the rest), its
# encoding ENCODE (none unless given), its bytes 100 (FILE_BYTES to change
# it).
trace() {
    local file=$1 parts=$2 p
    shift 2
    local costs=("$@")
    echo "# quarzblume part trace: width 100 height $((parts * 10)) format png part-rows 10 threads 1" >"$file"
    for ((p = 0; p < parts; p++)); do
        local cost=${costs[$((p < ${#costs[@]} ? p : ${#costs[@]} - 1))]}
        echo "$p 10 $cost ${ENCODE:-0} 3010 ${FILE_BYTES:-100}" >>"$file"
    done
}
trace "$work/even" 12 1.0
ENCODE=1.0 trace "$work/encode-bound" 12 0.1
trace "$work/slow-first" 40 20.0 1.0
FILE_BYTES=100000000 trace "$work/heavy" 4 0

# Each case: trace, the simulator's options, the makespan expected (with
# its tolerance) and why.
cases=(
    "even|--ranks 1|12|0.02|one rank makes the twelve 1 s parts one after another"
    "even|--ranks 3|4|0.02|three ranks on a host each make four parts each"
    "even|--ranks 4 --ranks-per-host 4 --cores 2|6|0.02|four ranks share two cores: twelve CPU seconds on two"
    "even|--ranks 1 --threads 2|6|0.02|a rank of two threads scans each part in half the time"
    "even|--ranks 2 --latency 0.5|7|0.02|the helper starts 1.5 s late (the layout, its asks, a part each take 0.5 s) and its parts come 0.5 s after it makes them: rank 0 makes 7, the helper 5"
    "heavy|--ranks 1 --disk 1e8|4|0.02|one rank writes four parts of 100 MB at 100 MB/s"
    "encode-bound|--ranks 1 --threads 1 --cores 4|12.1|0.02|one encoding thread takes 1 s a part, the scan 0.1 s first"
    "encode-bound|--ranks 1 --threads 8 --cores 16|4|0.06|eight scanning threads have three encoding threads, four parts each"
    "slow-first|--ranks 3|20|0.1|while the first part takes 20 s, two ranks make the 39 others and rank 0 holds them"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r name options expected tolerance why <<<"$entry"
    # shellcheck disable=SC2086 # the options are words
    got=$("$SIM" "$work/$name" $options 2>&1 | awk 'NR == 3 { print $2 }')
    if ! awk -v g="$got" -v e="$expected" -v t="$tolerance" 'BEGIN { exit !(g != "" && g >= e && g <= e + t) }'; then
        fail "$name $options: makespan '$got' s, expected $expected s ($why)"
    fi
done

# Efficiency is the parts' CPU time over the ranks' threads and the makespan.
line=$("$SIM" "$work/even" --ranks 3 | awk 'NR == 3')
case $line in *" 100.0% "*) ;; *) fail "three ranks on twelve even parts: '$line', not 100.0 % efficient" ;; esac

# Lines for scripts, one a rank count, with the case's name.
lines=$("$SIM" "$work/even" --ranks 1,3 --name even | grep '^even ranks=')
[ "$(echo "$lines" | sed 's/rank0-memory=[0-9.]*$//')" = "even ranks=1 efficiency=1.000 
even ranks=3 efficiency=1.000 " ] || fail "the case lines: '$lines'"

# A trace with a part missing is refused, with the part.
grep -v '^3 ' "$work/even" >"$work/gap"
message=$("$SIM" "$work/gap" 2>&1)
status=$?
[ "$status" = 2 ] || fail "a trace without part 3: exit $status"
case $message in *"part 3 is missing"*) ;; *) fail "a trace without part 3: '$message'" ;; esac

if [ "$failures" -gt 0 ]; then
    echo "$failures of the simulator's cases failed"
    exit 1
fi
echo "the simulator's makespans are the ones worked out by hand"
