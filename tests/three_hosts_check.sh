#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The MPI renderer on three hosts that share nothing but a network: three
# network namespaces, each with its own address (10.77.0.1 to .3) and host
# name (host1 to host3), joined by a bridge that lives in a namespace of its
# own, so that no packet reaches any other network. mpirun starts on host1
# with a host file of the three names and reaches the others through its
# remote-launch agent, a small script that enters a host's namespace (as ssh
# would log in to it); the ranks talk over TCP alone. The rows:
#   - a table of images and a film: the same bytes as one process, and the
#     parts went over the switch;
#   - a host whose processes are killed mid-run: the job fails, no file;
#   - a slow link (tc netem where the kernel offers it, else a token bucket
#     of tc's): the same bytes.
# Needs root. Where namespaces cannot be made it says so and fails.
# RENDER and RENDER_MPI name the two programs.
set -u
: "${RENDER:?}" "${RENDER_MPI:?}"
RENDER=$(readlink -f "$RENDER")
RENDER_MPI=$(readlink -f "$RENDER_MPI")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

prefix=qb3h$$
switch=${prefix}sw
hosts=("${prefix}h1" "${prefix}h2" "${prefix}h3")
work=$(mktemp -d)
chmod 755 "$work"

cleanup() {
    local ns
    for ns in "${hosts[@]}" "$switch"; do
        # shellcheck disable=SC2046 # the pids are words
        kill -9 $(ip netns pids "$ns" 2>/dev/null) 2>/dev/null
        ip netns del "$ns" 2>/dev/null
        rm -rf "/etc/netns/$ns"
    done
    rm -rf "$work"
}
trap cleanup EXIT

cannot() {
    echo "FAIL: cannot build the three hosts: $*"
    echo "(the check needs root, network namespaces, veth pairs and a bridge: ip from iproute2)"
    exit 1
}
[ "$(id -u)" = 0 ] || cannot "not root"
command -v ip >/dev/null || cannot "no ip command (iproute2)"
ip netns add "$switch" 2>"$work/why" || cannot "ip netns add: $(cat "$work/why")"
ip -n "$switch" link add br0 type bridge 2>"$work/why" || cannot "no bridge: $(cat "$work/why")"
ip -n "$switch" link set br0 up
for i in 1 2 3; do
    ns=${hosts[$((i - 1))]}
    ip netns add "$ns" || cannot "ip netns add $ns"
    ip -n "$switch" link add "port$i" type veth peer name eth0 netns "$ns" 2>"$work/why" ||
        cannot "no veth pair: $(cat "$work/why")"
    ip -n "$switch" link set "port$i" master br0 up
    ip -n "$ns" addr add "10.77.0.$i/24" dev eth0
    ip -n "$ns" link set eth0 up
    ip -n "$ns" link set lo up
    # ip netns exec puts /etc/netns/NS/hosts in place of /etc/hosts.
    mkdir -p "/etc/netns/$ns"
    printf '127.0.0.1 localhost\n10.77.0.1 host1\n10.77.0.2 host2\n10.77.0.3 host3\n' >"/etc/netns/$ns/hosts"
done
ip netns exec "${hosts[0]}" getent hosts host3 >/dev/null || cannot "host1 does not know host3's address"

# The remote-launch agent: "agent HOST COMMAND..." runs COMMAND as a shell
# would on HOST, with HOST's network and host name.
cat >"$work/agent" <<EOF
#!/bin/bash
host=\$1
shift
case \$host in
    host1) ns=${hosts[0]} ;;
    host2) ns=${hosts[1]} ;;
    host3) ns=${hosts[2]} ;;
    *) echo "agent: no host \$host" >&2; exit 255 ;;
esac
exec ip netns exec "\$ns" unshare --uts /bin/sh -c "hostname \$host && \$*"
EOF
chmod 755 "$work/agent"
printf 'host1 slots=1\nhost2 slots=1\nhost3 slots=1\n' >"$work/hosts"

mpirun=(mpirun --hostfile "$work/hosts" -np 3 --mca plm_rsh_agent "$work/agent" --mca btl tcp,self
    --mca btl_tcp_if_include eth0 --mca oob_tcp_if_include eth0 -x QUARZBLUME_MPI_STATS)
[ "$(id -u)" = 0 ] && mpirun+=(--allow-run-as-root)
for name in LSAN_OPTIONS ASAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!name:-}" ] && mpirun+=(-x "$name"); done
export QUARZBLUME_MPI_STATS=1
# on_host1 COMMAND...: COMMAND on host1, as host1.
on_host1() { ip netns exec "${hosts[0]}" unshare --uts /bin/sh -c 'hostname host1 && exec "$@"' sh "$@"; }
# The bytes the switch took in from host2 and host3.
switched() {
    local total=0 i bytes
    for i in 2 3; do
        bytes=$(ip netns exec "$switch" cat "/sys/class/net/port$i/statistics/rx_bytes")
        total=$((total + bytes))
    done
    echo "$total"
}

cd "$work" || exit 1
# The names on standard output alone: the launcher's warnings (a setpgid
# that lost a race with the exec on a busy machine, say) go to standard
# error and change nothing.
on_host1 "${mpirun[@]}" hostname >names 2>launch-errors ||
    { cat names launch-errors; cannot "mpirun cannot start a rank on each host"; }
[ "$(sort names | tr '\n' ' ')" = "host1 host2 host3 " ] ||
    cannot "the ranks ran on $(tr '\n' ' ' <names) ($(tr '\n' ' ' <launch-errors))"
pass "mpirun on host1 started one rank on each of host1, host2 and host3"

# same NAME OPTIONS...: one process and three hosts make the same files.
same() {
    local name=$1 before after sent
    shift
    mkdir -p "one-$name" "many-$name"
    (cd "one-$name" && "$RENDER" --quiet "$@") || { fail "$name: one process failed"; return; }
    before=$(switched)
    if ! (cd "many-$name" && on_host1 "${mpirun[@]}" "$RENDER_MPI" --quiet "$@" 2>../err-"$name"); then
        fail "$name: three hosts failed: $(grep -v '^rank' "err-$name" | head -n 3)"
        return
    fi
    after=$(switched)
    if ! diff -r "one-$name" "many-$name" >/dev/null; then
        fail "$name: three hosts wrote other files than one process"
        return
    fi
    sent=$(sed -n 's/^rank [12]: sent \([0-9]*\) bytes.*/\1/p' "err-$name" | awk '{ s += $1 } END { print s + 0 }')
    if [ $((after - before)) -lt "$sent" ]; then
        fail "$name: the switch carried $((after - before)) bytes from host2 and host3, who sent $sent"
        return
    fi
    if [ "$sent" = 0 ]; then
        pass "$name: the same files as one process, drawn on the three hosts"
    else
        pass "$name: the same bytes as one process; host2 and host3 sent $sent bytes of parts over the switch"
    fi
}
same julia-png --julia 0.4 0.3 --limit 200 --size 1203x901 julia.png
same plane-ppm --limit 300 --size 801x601 plane.ppm
same exp-bmp --kind 6 --julia 0.6 0.1 --limit 50 --size 321x243 exp.bmp
same antialias-png --antialias 2 --limit 200 --size 640x480 aa.png
same film-png --film 6 --to 0.7 0.8 0.05 0.15 --limit 150 --size 160x120 film-%d.png

# A slow link to host2: the same bytes, only later.
slow=""
if ip netns exec "${hosts[1]}" tc qdisc add dev eth0 root netem delay 20ms rate 4mbit 2>/dev/null; then
    slow="netem: 20 ms and 4 Mbit/s"
elif ip netns exec "${hosts[1]}" tc qdisc add dev eth0 root tbf rate 4mbit burst 16kbit latency 1s 2>"$work/why"; then
    slow="a token bucket of 4 Mbit/s (this kernel offers no netem)"
else
    fail "cannot slow the link to host2: $(cat "$work/why")"
fi
if [ -n "$slow" ]; then
    echo "host2's link is slowed: $slow"
    same slow-link-png --julia 0.4 0.3 --limit 200 --size 1203x901 slow.png
    same slow-link-ppm --limit 300 --size 801x601 slow.ppm
    queued=$(ip netns exec "${hosts[1]}" tc -s qdisc show dev eth0 | sed -n 's/^ *Sent \([0-9]*\) bytes.*/\1/p' | head -n 1)
    if [ "${queued:-0}" -gt 0 ]; then
        pass "the slowed link carried $queued bytes from host2"
    else
        fail "nothing went through the slowed link"
    fi
    ip netns exec "${hosts[1]}" tc qdisc del dev eth0 root
fi

# A host lost mid-run: every process on host3 killed. The job ends with a
# failure status, and neither the image nor anything of it is left.
mkdir lost && cd lost || exit 1
# An image no machine finishes: every pixel the parabolic point C = -1/4,
# whose orbits no proof settles, at the largest limit.
on_host1 "${mpirun[@]}" "$RENDER_MPI" --quiet --view -0.25 -0.25 0 0 --limit 2147483647 --size 64x48 \
    lost.png >out 2>err &
job=$!
# host3's rank at work: it runs the renderer there.
for _ in $(seq 1 600); do
    pgrep -f -- "$RENDER_MPI" | grep -qxF -f <(ip netns pids "${hosts[2]}") && break
    sleep 0.1
done
if ! kill -0 "$job" 2>/dev/null; then
    fail "lost host: the render ended before host3 could be lost"
else
    # shellcheck disable=SC2046 # the pids are words
    kill -9 $(ip netns pids "${hosts[2]}")
    for _ in $(seq 1 120); do
        kill -0 "$job" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$job" 2>/dev/null; then
        fail "lost host: the job still runs a minute after host3 was lost"
        kill -9 "$job"
    fi
    wait "$job"
    status=$?
    left=$(ls -A | grep -v -x -e out -e err)
    if [ "$status" = 0 ]; then
        fail "lost host: the job reported success"
    elif [ -n "$left" ]; then
        fail "lost host: left $left"
    else
        pass "lost host: the job failed (exit $status) and left no file"
    fi
fi
cd "$work" || exit 1

if [ "$failures" -gt 0 ]; then
    echo "$failures of the three hosts' rows failed"
    exit 1
fi
echo "every row holds on three hosts"
