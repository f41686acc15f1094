#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the readers of what comes from outside (a PNG's chunks and recipe,
# a recipe's text, a film's path file, a partial image and its note, the
# video encoder module): builds
# the fuzz targets of tests/fuzz/ with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for SECONDS
# (default 600), as many at once as there are cores, each on one core.
#
#   bash scripts/fuzz.sh [SECONDS]
#
# Each starts from its seed corpus (tests/fuzz/corpus/TARGET/) and what
# earlier runs found (build-fuzz/corpus/TARGET/, where new inputs go, so
# that the seed corpus stays small). An input that crashes, leaks, runs out
# of memory or takes too long is written to tests/fuzz/regressions/TARGET/,
# where every test run replays it (Fuzz.*CorpusReplays): commit it with the
# fix. The regressions are not fuzzed from, so that a crash not yet fixed
# does not end a run at its start. Exits with 1 when any target found one.
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"

seconds=${1:-600}
if ! [[ $seconds =~ ^[1-9][0-9]{0,6}$ ]]; then
    echo "usage: bash scripts/fuzz.sh [SECONDS]  (a whole number of seconds, 1 or more; default 600)" >&2
    exit 2
fi

# clang and its runtime libraries, libFuzzer among them, of one version.
# shellcheck disable=SC2086 # a list of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES clang-14 libclang-rt-14-dev

targets=(png_facts recipe_text path_file partial_note video_module)
build=$QUARZBLUME_ROOT/build-fuzz
source_dir=$QUARZBLUME_ROOT/tests/fuzz
QUARZBLUME_TARGETS="${targets[*]/#/quarzblume_fuzz_}" quarzblume_build "$build" \
    -DCMAKE_CXX_COMPILER=clang++-14 -DQUARZBLUME_FUZZ=ON -DBUILD_TESTING=OFF -DQUARZBLUME_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/logs"

# fuzz TARGET: one target for the whole time, its output in its log and
# its exit status beside it.
fuzz() {
    local target=$1 status=0
    mkdir -p "$build/corpus/$target" "$source_dir/regressions/$target"
    "$build/tests/fuzz/quarzblume_fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$source_dir/regressions/$target/" \
        "$build/corpus/$target" "$source_dir/corpus/$target" >"$build/logs/$target.log" 2>&1 || status=$?
    echo "$status" >"$build/logs/$target.status"
}

cores=$(nproc)
echo "Fuzzing ${targets[*]} for $seconds s each, $cores at a time (logs in $build/logs/) ..."
rm -f "$build"/logs/*.status
running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$cores" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz "$target" &
    running=$((running + 1))
done
wait

found=0
for target in "${targets[@]}"; do
    status=$(cat "$build/logs/$target.status" 2>/dev/null || echo "none")
    log=$build/logs/$target.log
    # libFuzzer's last line of a run that found nothing:
    #   #N DONE cov: C ft: F corp: ... exec/s: E rss: R
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" = 0 ] && [ -n "$done_line" ]; then
        echo "$target: $done_line"
    else
        found=1
        echo "$target: FOUND A PROBLEM after ${executions:-?} executions (exit status $status; see $log)"
        grep -E '^==[0-9]+==ERROR|^SUMMARY|runtime error|^fuzz: |ALARM|out-of-memory|Test unit written to' "$log" |
            sed 's/^/    /' | head -n 12 || true
    fi
done
exit "$found"
