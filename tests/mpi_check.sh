#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The renderer on many ranks against the renderer in one process: the same
# bytes, the same message and exit status, no file left where none belongs.
#   mpi_check.sh same NP       the table of images at NP ranks
#   mpi_check.sh stop          SIGTERM to mpirun: every rank ends, mpirun fails, no file
#   mpi_check.sh dead-rank     kill -9 of one rank: the run ends non-zero, no file
#   mpi_check.sh resume        a stopped image taken up again equals the uninterrupted one
#   mpi_check.sh refuse        a size no rank can hold, or one rank short of memory: the job ends, failing
#   mpi_check.sh pause         Ctrl+Z and fg on the job: it goes on to the same file
#   mpi_check.sh held-back     parts that find rank 0 without room wait with their ranks: the same file
# RENDER and RENDER_MPI name the two programs.
set -u
: "${RENDER:?}" "${RENDER_MPI:?}"
checks=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# mpirun itself (not a shell around it), so that $! of a run in the
# background is mpirun's.
mpirun=(mpirun --oversubscribe)
[ "$(id -u)" = 0 ] && mpirun+=(--allow-run-as-root)
# The sanitizers' settings go to every rank.
for name in LSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do [ -n "${!name:-}" ] && mpirun+=(-x "$name"); done
# A message without the program's name in front.
said() { sed -e 's/^quarzblume-render\(-mpi\)\?: //' "$1" | grep -v -e '^---' -e '^ *$' | head -n 1; }

# Each case: a name and the options; OUTPUT is name.ext.
cases=(
    "julia-png|--julia 0.4 0.3 --limit 80 --size 203x151 julia.png"
    "julia-ppm|--julia -0.1 0.65 --kind 3 --limit 60 --size 160x121 julia.ppm"
    "julia-bmp|--julia 0.4 0.3 --limit 80 --size 203x151 julia.bmp"
    "plane-png|--limit 200 --size 640x481 plane.png"
    "plane-bmp|--limit 200 --size 301x277 plane.bmp"
    "exp-png|--kind 6 --julia 0.6 0.1 --limit 50 --size 321x243 exp.png"
    "exp-ppm|--kind 6 --limit 60 --size 200x150 exp.ppm"
    "odd-height-png|--julia 0.4 0.3 --size 257x1001 odd.png"
    "fewer-rows-png|--julia 0.4 0.3 --size 500x2 few.png"
    "one-row-ppm|--julia 0.4 0.3 --size 999x1 row.ppm"
    "one-column-bmp|--julia 0.4 0.3 --size 1x777 column.bmp"
    "one-column-png|--limit 300 --size 1x777 column.png"
    "late-fault-png|--julia 0 0 --view -2 2 -4e1233 0 --size 2000x3000 fault.png"
    "late-fault-bmp|--julia 0 0 --view -2 2 0 4e1233 --size 2000x3000 fault.bmp"
    "fault-at-once-png|--view 1e4900 1e4932 0 1 --size 40x30 atonce.png"
    "deep-png|--view -0.00000000000000000000000000000032 0.000000000000000000000000000000320000000001 -1.00000000000000000000000000000024 -0.99999999999999999999999999999976 --limit 500 --size 200x150 deep.png"
    "deep-julia-ppm|--kind 3 --julia 0.1 0.2 --view 1.05 1.0500000000000000000000000000001 0.07 0.0700000000000000000000000000001 --limit 400 --size 96x72 deep.ppm"
    "film-png|--film 7 --to 0.7 0.8 0.05 0.15 --limit 150 --size 120x90 film-%02d.png"
    "deep-film-png|--film 6 --to -0.5e-30 0.5e-30 -1.000000000000000000000000000000375 -0.999999999999999999999999999999625 --limit 300 --size 64x48 deep-%d.png"
    "film-fault-ppm|--film 2 --to -1e4932 1e4932 -1 1 --size 8x6 f%d.ppm"
    "film-frames-bmp|--film 9 --to 0.7 0.8 0.05 0.15 --frames 2-6 --limit 150 --size 64x48 part-%d.bmp"
    "film-first-frame-faults-ppm|--film 3 --julia 2e2466 0.5 --julia-to 0 0.5 --limit 20 --size 8x6 mpi-%d.ppm"
    "antialias-png|--antialias 3 --julia 0.4 0.3 --limit 80 --size 203x151 aa.png"
    "three-encoders-png|--threads 16 --band-rows 1 --julia 0.4 0.3 --limit 300 --size 640x1200 enc.png"
    "antialias-fault-png|--antialias 2 --julia 0 0 --view -2 2 -4e1233 0 --size 500x700 aafault.png"
    "antialias-film-ppm|--film 3 --antialias 2 --to 0.7 0.8 0.05 0.15 --limit 100 --size 60x45 aa-%d.ppm"
    "path-film-png|--film 6 --path ../path.txt --limit 100 --size 64x48 p%d.png"
    "from-recipe-png|--from ../source.png --size 210x157 from.png"
    "from-recipe-over-ppm|--from ../source.png --kind 3 --limit 33 from.ppm"
    # A PNG of 46 bytes whose chunk length wraps a 32-bit count: every rank
    # refuses it as one process does, none crashes.
    "from-wrapping-png|--from ../wrapping.png wrapped.png"
)

same() {
    local np=$1 entry name args
    # The image whose recipe the --from cases read.
    "$RENDER" --quiet --julia 0.123 0.745 --limit 70 --size 140x105 source.png || fail "no source image"
    cp "$checks/fuzz/regressions/png_facts/chunk-length-fffffffc.png" wrapping.png || fail "no wrapping PNG"
    # The places the path film passes through.
    printf '%s\n' '--view -1.5 2.5 -1.5 1.5' '--view 0.5 1.0 -0.2 0.175' '--view 0.7 0.8 0.05 0.125' >path.txt
    for entry in "${cases[@]}"; do
        name=${entry%%|*}
        read -r -a args <<<"${entry#*|}"
        mkdir one many
        (cd one && "$RENDER" --quiet "${args[@]}" >out 2>err; echo $? >status)
        (cd many && "${mpirun[@]}" -np "$np" "$RENDER_MPI" --quiet "${args[@]}" >out 2>err; echo $? >status)
        if [ "$(cat one/status)" != "$(cat many/status)" ]; then
            fail "$name at $np ranks: exit $(cat many/status), one process $(cat one/status)"
            cat many/err
        fi
        if [ "$(said one/err)" != "$(said many/err)" ]; then
            fail "$name at $np ranks: says '$(said many/err)', one process '$(said one/err)'"
        fi
        local files_one files_many file
        files_one=$(cd one && ls | grep -v -x -e out -e err -e status)
        files_many=$(cd many && ls | grep -v -x -e out -e err -e status)
        if [ "$files_one" != "$files_many" ]; then
            fail "$name at $np ranks: files '$files_many', one process '$files_one'"
        fi
        for file in $files_one; do
            [ -f "many/$file" ] && ! cmp -s "one/$file" "many/$file" && fail "$name at $np ranks: $file differs"
            # Every PNG carries its recipe.
            [[ $file != *.png ]] || grep -q -a -F "Quarzblume recipe" "many/$file" || fail "$name: $file has no recipe"
        done
        [ "$(cat one/status)" = 0 ] && [ -z "$files_one" ] && fail "$name: one process wrote nothing"
        echo "$name at $np ranks: exit $(cat many/status), files: $(echo $files_many)"
        rm -rf one many
    done
}

# An image no machine finishes, to stop and to lose a rank of: every pixel
# is the parabolic point C = -1/4, whose orbit no proof settles, at the
# largest limit (billions of steps a pixel).
endless=(--quiet --view -0.25 -0.25 0 0 --limit 2147483647 --size 64x48)
# An image to stop and resume: its top rows escape at once and fill the
# file's first parts; the rows about C = -1/4 (the middle row is that
# parabolic point itself, which no proof settles) then take seconds on one
# thread. A run stopped as soon as its first parts are in the file has most
# of its work still to do, however fast the machine or many its cores.
resumable=(--quiet --threads 1 --size 8000x640 --view -0.25 -0.25 -1 1 --limit 50000)
# Past the image's start (a few hundred bytes): a part is in the file.
first_parts_in() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge 8192 ]; }
# An image some seconds long on one thread a rank, to pause.
half=(--quiet --threads 1 --size 2000x1400 --view 0.7 0.8 0.05 0.15 --limit 3000)

# The ranks of a run whose OUTPUT is named $1.
ranks_of() { pgrep -f -- "^$RENDER_MPI .*$1\$"; }

# Checks wait for events, never for a time: the ceiling (generous even for
# the sanitizer build on a busy machine) only keeps a failing check from
# hanging. How long things took is said, not asserted.
ceiling=60

# Polls the command "$@" until it succeeds; fails after the ceiling.
wait_until() {
    local start=$SECONDS
    until "$@"; do
        [ $((SECONDS - start)) -ge "$ceiling" ] && return 1
        sleep 0.05
    done
}

three_ranks_of() { [ "$(ranks_of "$1" | wc -l)" -ge 3 ]; }
no_ranks_of() { [ -z "$(ranks_of "$1")" ]; }
wait_for_ranks() { wait_until three_ranks_of "$1"; }

# Waits for the background job $1 to end and returns its exit status; one
# still running after the ceiling is killed (and 124 returned).
finish() {
    if ! wait_until eval "! kill -0 $1 2>/dev/null"; then
        kill -KILL "$1" 2>/dev/null
        wait "$1"
        return 124
    fi
    wait "$1"
}

stop() {
    "${mpirun[@]}" -np 3 "$RENDER_MPI" "${endless[@]}" stopped.png 2>err &
    local launcher=$!
    wait_for_ranks stopped.png || fail "the ranks did not start"
    sleep 0.5  # the ranks at work, past their start
    kill -TERM "$launcher"
    local start=$(date +%s%N)
    wait_until no_ranks_of stopped.png || fail "ranks still there $ceiling s after SIGTERM: $(ranks_of stopped.png)"
    echo "every rank gone $(( ($(date +%s%N) - start) / 1000000 )) ms after SIGTERM to mpirun"
    finish "$launcher"
    local status=$?
    echo "mpirun's exit $status"
    [ "$status" != 124 ] || fail "mpirun still there $ceiling s after SIGTERM"
    [ "$status" != 0 ] || fail "a stopped run exited 0"
    [ -z "$(ls -A | grep -v -x err)" ] || fail "left behind: $(ls -A)"
}

dead_rank() {
    "${mpirun[@]}" -np 3 "$RENDER_MPI" "${endless[@]}" lost.png 2>err &
    local launcher=$!
    wait_for_ranks lost.png || fail "the ranks did not start"
    sleep 0.5  # the ranks at work, past their start
    kill -9 "$(ranks_of lost.png | tail -n 1)"
    finish "$launcher"
    local status=$?
    echo "one rank killed: mpirun's exit $status"
    [ "$status" != 124 ] || fail "mpirun still there $ceiling s after a rank was killed"
    wait_until no_ranks_of lost.png || fail "ranks still there $ceiling s after one was killed: $(ranks_of lost.png)"
    [ "$status" != 0 ] || fail "a run that lost a rank exited 0"
    [ -z "$(ls -A | grep -v -x err)" ] || fail "left behind: $(ls -A)"
}

# Stops a render of the large image after a while; then resumes it.
resume_one() {
    local what=$1 file=$2
    shift 2
    "$@" "${resumable[@]}" --resume "$file" 2>err &
    local pid=$!
    wait_until first_parts_in "$file.partial" || fail "$what: no part written within $ceiling s"
    kill -TERM "$pid"
    wait "$pid"
    local status=$?
    [ -f "$file.partial" ] && [ -f "$file.partial-state" ] || fail "$what: no partial file after a stop (exit $status)"
    [ ! -e "$file" ] || fail "$what: $file is there after a stop"
    local kept=$(stat -c %s "$file.partial" 2>/dev/null || echo 0)
    local parts=$(sed -n 's/^parts //p' "$file.partial-state" 2>/dev/null)
    [ "${parts:-0}" -gt 0 ] || fail "$what: the note says no part was written"
    "$@" "${resumable[@]}" --resume "$file" || fail "$what: the resumed run failed"
    cmp "$file" whole.png || { fail "$what: the resumed file differs from the uninterrupted one"; return; }
    [ ! -e "$file.partial" ] && [ ! -e "$file.partial-state" ] || fail "$what: the partial file stayed"
    echo "$what: stopped with $parts parts ($kept bytes) written (exit $status), resumed to the same bytes"
}

resume() {
    "$RENDER" "${resumable[@]}" whole.png
    resume_one "one process" one.png "$RENDER"
    resume_one "3 ranks" many.png "${mpirun[@]}" -np 3 "$RENDER_MPI"
    # A partial file of other options is not taken up: the image starts over.
    "$RENDER" "${resumable[@]}" --resume other.png &
    local pid=$!
    wait_until first_parts_in other.png.partial || fail "other.png: no part written"
    kill -TERM "$pid"
    wait "$pid"
    local changed=(--quiet --threads 1 --size 8000x640 --view -0.25 -0.25 -1 1 --limit 100)
    "$RENDER" "${changed[@]}" --resume other.png && "$RENDER" "${changed[@]}" fresh.png &&
        cmp other.png fresh.png || fail "a partial file of other options was taken up"
    rm -f other.png fresh.png
    # A partial name that is a link, or a file with a second name, is
    # refused and left as it is.
    local before=$(md5sum <whole.png)
    ln -s whole.png link.png.partial
    ln whole.png hard.png.partial
    for file in link.png hard.png; do
        "$RENDER" --quiet --size 10x10 --resume "$file" 2>/dev/null
        [ $? = 2 ] || fail "$file.partial of someone else's was not refused"
    done
    [ -L link.png.partial ] && [ "$(md5sum <whole.png)" = "$before" ] || fail "a refused partial file was changed"
    rm -f link.png.partial hard.png.partial
    # Without --resume nothing partial stays.
    "$RENDER" "${endless[@]}" plain.png &
    local pid=$!
    sleep 0.5
    kill -TERM "$pid"
    wait "$pid"
    [ -z "$(ls -A | grep -v -x -e whole.png -e one.png -e many.png -e err)" ] ||
        fail "a stop without --resume left: $(ls -A)"
}

# Sizes that no rank can hold, and a rank that alone is short of memory
# (started with an address-space limit): the job ends with exit 1 and the
# refusing rank's reason, and leaves no file.
refuse() {
    local size start status
    for size in 1x2147483647 2147483647x1; do
        start=$SECONDS
        "${mpirun[@]}" -np 3 "$RENDER_MPI" --quiet --size "$size" huge.png 2>err &
        finish $!
        status=$?
        echo "--size $size at 3 ranks: exit $status after $((SECONDS - start)) s: $(said err)"
        [ "$status" = 1 ] || fail "--size $size: exit $status, not 1"
        grep -q "not enough memory" err || fail "--size $size: $(said err)"
    done
    # AddressSanitizer reserves its shadow memory at start, which no rank
    # under an address-space limit can; the limit is for the plain build.
    if [ -n "${SANITIZED:-}" ]; then
        echo "NOTE: the rank short of memory is checked in the plain build only (AddressSanitizer needs unlimited address space)"
        return
    fi
    local args=(--quiet --size 20000000x2 --limit 5 short.png)
    start=$SECONDS
    "${mpirun[@]}" -np 1 "$RENDER_MPI" "${args[@]}" : -np 1 bash -c 'ulimit -v 900000; exec "$0" "$@"' \
        "$RENDER_MPI" "${args[@]}" : -np 1 "$RENDER_MPI" "${args[@]}" 2>err &
    finish $!
    status=$?
    echo "rank 1 short of memory: exit $status after $((SECONDS - start)) s: $(said err)"
    [ "$status" = 1 ] || fail "rank 1 short of memory: exit $status, not 1"
    grep -q "rank 1: not enough memory" err || fail "rank 1 short of memory: $(said err)"
    [ -z "$(ls -A | grep -v -x err)" ] || fail "left behind: $(ls -A)"
    # A film whose frames rank 1 cannot hold, and one whose rank 0 cannot:
    # the others still end (none waits for a rank that asks for no frame),
    # with the film ended as a whole and no frame left.
    local film=(--quiet --film 3 --size 20000000x2 --limit 5 short-%d.png) short
    for short in 1 0; do
        local ranks=()
        for rank in 0 1 2; do
            [ "$rank" = 0 ] || ranks+=(:)
            if [ "$rank" = "$short" ]; then
                ranks+=(-np 1 bash -c 'ulimit -v 900000; exec "$0" "$@"' "$RENDER_MPI" "${film[@]}")
            else
                ranks+=(-np 1 "$RENDER_MPI" "${film[@]}")
            fi
        done
        start=$SECONDS
        "${mpirun[@]}" "${ranks[@]}" 2>err &
        finish $!
        status=$?
        echo "a film with rank $short short of memory: exit $status after $((SECONDS - start)) s: $(said err)"
        [ "$status" = 1 ] || fail "a film with rank $short short of memory: exit $status, not 1"
        grep -q "not enough memory" err || fail "a film with rank $short short of memory: $(said err)"
        [ -z "$(ls -A | grep -v -x err)" ] || fail "left behind: $(ls -A)"
    done
}

# Ctrl+Z and fg, as a terminal sends them to the job's process group: the
# job pauses and goes on to the very file of one process.
pause() {
    "$RENDER" "${half[@]}" whole.png
    set -m  # the job in a process group of its own, as a shell's job
    "${mpirun[@]}" -np 3 "$RENDER_MPI" "${half[@]}" paused.png 2>err &
    local launcher=$!
    set +m
    wait_for_ranks paused.png || fail "the ranks did not start"
    local delay
    for delay in 0.2 0.3 1; do
        kill -TSTP -- -"$launcher"
        sleep "$delay"
        kill -CONT -- -"$launcher"
        sleep 0.5
    done
    finish "$launcher"
    local status=$?
    echo "paused three times: exit $status"
    [ "$status" = 0 ] || { fail "a paused job ended with $status"; cat err; }
    cmp -s paused.png whole.png || fail "a paused job's file differs"
}

# The first part (the top rows, near the set) costs far more than the 99
# others together: the ranks make the later parts while rank 0 makes the
# first. PPM parts are as large as a
# part can be, so rank 0 runs out of room for them, and the parts wait with
# their ranks until they fit or are next in the file.
held_back() {
    local image=(--quiet --threads 1 --band-rows 64 --view 0.74 0.75 -30 0.14 --limit 100000 --size 100x6400)
    "$RENDER" "${image[@]}" one.ppm || fail "one process failed"
    QUARZBLUME_MPI_STATS=1 "${mpirun[@]}" -x QUARZBLUME_MPI_STATS -np 3 "$RENDER_MPI" "${image[@]}" many.ppm 2>err ||
        { fail "three ranks failed"; cat err; }
    local held
    held=$(sed -n 's/^rank 0: .*parts held back for room \([0-9]*\)$/\1/p' err)
    echo "parts held back for room: ${held:-none said}"
    [ "${held:-0}" -gt 0 ] || fail "no part waited for room: the check shows nothing"
    cmp -s one.ppm many.ppm || fail "the file differs from one process's"
}

case "${1:-}" in
same) same "${2:?NP}" ;;
held-back) held_back ;;
stop) stop ;;
dead-rank) dead_rank ;;
resume) resume ;;
refuse) refuse ;;
pause) pause ;;
*) echo "usage: $0 same NP | stop | dead-rank | resume | refuse | pause | held-back" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
