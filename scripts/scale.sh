#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How far the MPI renderer scales, on paper and here:
#   1. the deal's simulator (bench/mpi_sim.cpp) against real runs on this
#      machine at 1, 2 and 3 ranks of one thread each (medians of 3 runs);
#   2. the simulated cluster for three cases, print20k (the README's
#      20000x15000 print), print30k (the same at 30000x22500) and deep (a
#      deep view at limit 20000, its parts of very uneven cost), at 2 to
#      1024 ranks of 16 threads, one a host, on a 10 Gbit/s network.
# It builds what it needs and traces each case once (one thread, a few
# minutes for the three; kept in build/traces), then prints its tables and
# one line a case and rank count:
#   CASE ranks=N efficiency=E rank0-memory=MIB
#   bash scripts/scale.sh [--ranks N] [--no-check]
set -euo pipefail
QUARZBLUME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$QUARZBLUME_ROOT/scripts/deps.sh"

ranks=2,8,64,256,1024
check=yes
while [ $# -gt 0 ]; do
    case $1 in
        --ranks) ranks=${2:?--ranks needs N}; shift 2 ;;
        --no-check) check=no; shift ;;
        *) echo "usage: bash scripts/scale.sh [--ranks N] [--no-check]" >&2; exit 2 ;;
    esac
done

# shellcheck disable=SC2086 # lists of packages
quarzblume_install_deps $QUARZBLUME_RUN_PACKAGES openmpi-bin libopenmpi-dev
# The figures are the Release build's, as users and the package make it,
# in a folder of its own (build/ stays as the tests configured it).
build=$QUARZBLUME_ROOT/build-release
QUARZBLUME_TARGETS="quarzblume-render quarzblume-render-mpi quarzblume_mpi_sim" \
    quarzblume_build "$build" -DCMAKE_BUILD_TYPE=Release -DQUARZBLUME_BENCH=ON -DQUARZBLUME_REQUIRE_MPI=ON
render=$build/tools/quarzblume-render
render_mpi=$build/tools/quarzblume-render-mpi
sim=$build/bench/quarzblume_mpi_sim
traces=$build/traces
mkdir -p "$traces"
mpirun=(mpirun --oversubscribe)
[ "$(id -u)" = 0 ] && mpirun+=(--allow-run-as-root)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# trace NAME OPTIONS...: the trace of an image, made again when the
# renderer is newer than it (a trace appears only when complete).
trace() {
    local name=$1
    shift
    if [ ! -s "$traces/$name.trace" ] || [ "$render" -nt "$traces/$name.trace" ]; then
        echo "tracing $name: quarzblume-render --threads 1 $* ..." >&2
        "$render" --quiet --threads 1 --trace-parts "$traces/$name.trace" "$@" "$work/$name.png"
        rm -f "$work/$name.png"
    fi
}

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

if [ "$check" = yes ]; then
    echo "== the simulator against real runs here ($(nproc) cores; ranks of one thread, rank 0's render time) =="
    printf '%-8s %6s %12s %12s %11s\n' case ranks "measured s" "predicted s" difference
    here=(--cores "$(nproc)" --ranks-per-host 3 --latency 2e-6 --bandwidth 5e9 --intake 5e9 --disk 2e9)
    for entry in "plane|--limit 1000 --size 4000x3000" \
        "deep-small|--view 0.7436389 0.7436489 -0.1318297 -0.1318222 --limit 20000 --size 2400x1800"; do
        name=${entry%%|*}
        read -r -a options <<<"${entry#*|}"
        # Traced afresh beside the runs it predicts, on the machine as it is now.
        rm -f "$traces/$name.trace"
        trace "$name" "${options[@]}"
        for np in 1 2 3; do
            measured=$(for run in 1 2 3; do
                QUARZBLUME_MPI_STATS=1 "${mpirun[@]}" -x QUARZBLUME_MPI_STATS -np "$np" "$render_mpi" --quiet \
                    --threads 1 "${options[@]}" "$work/$name.png" 2>&1 |
                    sed -n 's/^rank 0: .*render \([0-9.]*\) s.*/\1/p'
            done | median)
            predicted=$("$sim" "$traces/$name.trace" --ranks "$np" "${here[@]}" | awk 'NR == 3 { print $2 }')
            awk -v c="$name" -v n="$np" -v m="$measured" -v p="$predicted" \
                'BEGIN { printf "%-8s %6d %12.3f %12.3f %+10.1f%%\n", c, n, m, p, 100 * (p - m) / m }'
        done
    done
    echo
fi

trace print20k --julia 0.5 0 --limit 400 --size 20000x15000
trace print30k --julia 0.5 0 --limit 400 --size 30000x22500
trace deep --view 0.7436389 0.7436489 -0.1318297 -0.1318222 --limit 20000 --size 8000x6000

echo "== simulated: ranks of 16 threads, one a host; 50 us and 10 Gbit/s a link; rank 0's disk 500 MB/s =="
lines=()
for name in print20k print30k deep; do
    "$sim" "$traces/$name.trace" --ranks "$ranks" --threads 16 --name "$name" >"$work/$name.out"
    grep -v "^$name ranks=" "$work/$name.out"
    mapfile -t -O "${#lines[@]}" lines < <(grep "^$name ranks=" "$work/$name.out")
    echo
done
printf '%s\n' "${lines[@]}"
