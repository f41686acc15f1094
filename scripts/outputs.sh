#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every kind of output the renderers make, into OUTDIR, so that two builds
# can be held against each other byte for byte:
#   bash scripts/outputs.sh BUILD_A OUT_A && bash scripts/outputs.sh BUILD_B OUT_B && diff -r OUT_A OUT_B
# Images of every kind and format, the speed-up cases (the print smaller),
# anti-aliasing, recipes, films along views and paths, a video, an MPI image
# on 3 ranks, refusals and the usage; each command's output streams and exit
# status beside its files.
set -u
b=$(realpath "$1")/tools; out=$2; rm -rf "$out"; mkdir -p "$out"; cd "$out" || exit 1
r=$b/quarzblume-render
run() { name=$1; shift; "$@" >$name.stdout 2>$name.stderr; echo $? >$name.rc; }
# the speed-up cases (the print smaller)
run sa $r --julia 0.5 0 --limit 10000 --size 700x525 sa.png
run sb $r --limit 10000 --size 700x525 sb.png
run sc $r --kind 6 --limit 300 --size 350x262 sc.png
run sd $r --view 0.7436389 0.7436489 -0.1318297 -0.1318222 --limit 2000 --size 700x525 sd.png
run se $r --julia 0.123 0.745 --limit 40 --size 2100x1575 se.png
run sf $r --limit 100 --size 1600x1200 sf.png
run sg $r --julia 0.123 0.745 --limit 1 --size 2100x1575 sg.png
run sh $r --limit 100 --size 2000x1500 sh.png
for k in 1 2 3 4 5 6; do
  run k$k $r --kind $k --size 200x150 --limit 300 k$k.png
  run j$k $r --kind $k --julia 0.3 -0.2 --size 200x150 --limit 200 j$k.png
done
run ppm $r --size 200x150 --limit 100 x.ppm
run bmp $r --julia 0.3 0.5 --size 201x151 --limit 100 x.bmp
run aa $r --kind 3 --size 120x90 --antialias 3 --bands 3 30 12 8 --colours clBlue '#123456' clLime clNavy clWhite clBlack aa.png
run recipe $r --recipe aa.png
run from $r --from aa.png --size 60x45 from.png
run film $r --film 12 --view -2 2 -1.5 1.5 --to -0.8 -0.7 -0.1 0.0 --julia 0.3 0.5 --julia-to 0.2 0.6 --size 120x90 film-%03d.png
run list $r --film 40 --view -2 2 -1.5 1.5 --to -0.8 -0.7 -0.1 0.0 --list-views
printf -- '--view -1.5 2.5 -1.5 1.5\n--view -0.5 0.5 -0.5 0.5\n--view 0.3 0.4 0.0 0.1\n' > way.txt
printf -- '--view -2 2 -1.5 1.5 --julia 0.2 0.1\n--view -0.5 0.5 -0.5 0.5 --julia 0.3 0.1\n' > jway.txt
run jpath $r --film 5 --path jway.txt --size 80x60 jpath-%02d.png
run path $r --film 9 --path way.txt --limit 100 --size 100x75 path-%02d.png
run pathlist $r --film 30 --path way.txt --list-views
run video $r --film 10 --view -2 2 -1.5 1.5 --to -1 0 -0.5 0.5 --size 160x120 --video v.mp4
mpirun=(mpirun --oversubscribe)
[ "$(id -u)" = 0 ] && mpirun+=(--allow-run-as-root)
run mpi "${mpirun[@]}" -np 3 $b/quarzblume-render-mpi --limit 500 --size 400x300 mpi.png
run help $r --help
run mpihelp $b/quarzblume-render-mpi --help
run bad1 $r --kind 7 x.png
run bad2 $r --view 1 2 x.png
run bad3 $r --size 0x3 x.png
run bad4 $r --film 3 --fps 2 x-%d.png
echo "$(ls | wc -l) files in $out"
