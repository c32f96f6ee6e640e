#!/usr/bin/env bash
# Several builds of the program side by side on both sound servers, for choices that trade
# latency against CPU (such as the capture's fragment length): for each server and build, the
# onset latency of both pages at both intervals and the CPU against cava.
#
#   bench/audio/compare-builds.sh LABEL=PIXTREL_BINARY...
#
# Environment:
#   PIXTREL_BENCH_SERVERS="pulseaudio pipewire"   the servers to run on (default both)
#   PIXTREL_BENCH_BURSTS=N                        bursts per latency case (default 30)
#   PIXTREL_BENCH_SECONDS=S, PIXTREL_BENCH_PAIRS=P   CPU run length and pairs (default 20, 3)
#   PIXTREL_BENCH_CASES=REGEX                     the CPU cases (default: another tab visible,
#                                                 where the preview does not count)
# and what onset-latency.sh and cpu-vs-cava.sh take. Their full output goes to a folder whose
# path is printed at the end.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
die() {
    echo "compare-builds: $*" >&2
    exit 1
}
[[ $# -gt 0 ]] || die "usage: $0 LABEL=PIXTREL_BINARY..."
for build in "$@"; do
    [[ $build == ?*=?* ]] || die "\"$build\" is not LABEL=PIXTREL_BINARY"
    [[ -x ${build#*=} ]] || die "no program at ${build#*=}"
done
servers=${PIXTREL_BENCH_SERVERS:-pulseaudio pipewire}
bursts=${PIXTREL_BENCH_BURSTS:-30}
seconds=${PIXTREL_BENCH_SECONDS:-20}
pairs=${PIXTREL_BENCH_PAIRS:-3}
export PIXTREL_BENCH_CASES=${PIXTREL_BENCH_CASES:-another tab}
out=$(mktemp -d "${TMPDIR:-/tmp}/pixtrel-compare.XXXXXX")

rows=()
for server in $servers; do
    for build in "$@"; do
        label=${build%%=*} binary=${build#*=}
        echo "== $label on $server" >&2
        PIXTREL_BENCH_SERVER=$server bash "$here/onset-latency.sh" "$binary" "$bursts" \
            >"$out/$label-$server-latency.txt" || echo "   (latency run failed; see $out)" >&2
        PIXTREL_BENCH_SERVER=$server bash "$here/cpu-vs-cava.sh" "$binary" "$seconds" "$pairs" \
            >"$out/$label-$server-cpu.txt" || echo "   (CPU run failed; see $out)" >&2
        # p50/p90 of each latency case; ratio and server CPU beside each program of each CPU case
        # (the summary's last column, wakeups per second, is left out).
        latency=$(awk '/^(VU meter|spectrum) / && NF >= 8 { for (i = 1; i < NF; i++) if ($i == "ms") { printf "%s/%s  ", $(i+1), $(i+2); break } }' \
            "$out/$label-$server-latency.txt")
        cpu=$(awk '/^Medians/ { on = 1; next } on && !/^case/ { printf "%s %s/%s  ", $(NF-3), $(NF-2), $(NF-1) }' \
            "$out/$label-$server-cpu.txt")
        rows+=("$(printf '%-12s %-11s %s| %s' "$label" "$server" "$latency" "$cpu")")
    done
done

echo
echo "Latency p50/p90 ms: VU 15, VU 25, spectrum 15, spectrum 25 | per CPU case ($PIXTREL_BENCH_CASES):"
echo "Pixtrel/cava, server CPU % with Pixtrel/with cava"
printf '%s\n' "${rows[@]}"
echo "Full output: $out"
