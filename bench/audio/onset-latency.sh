#!/usr/bin/env bash
# Tone onset on the sink to the first changed frame on the port: p50, p90, max (and min, and
# bursts without an answer) for the VU meter and the spectrum at 15 and 25 ms, all in one run
# against a private sound server whose default sink is a null sink.
#
#   bench/audio/onset-latency.sh [PIXTREL_BINARY] [BURSTS]
#
# PIXTREL_BINARY  the program to measure (default: the build tree's build/src/app/pixtrel)
# BURSTS          bursts per case (default 50; fewer for a quick run)
# Environment:
#   PIXTREL_BENCH_SERVER=pulseaudio|pipewire   the sound server (default pulseaudio)
#   PIXTREL_BENCH_BUILD=DIR                    the build tree with the bench programs (default
#                                              build), configured with -DPIXTREL_BENCH=ON
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${PIXTREL_BENCH_BUILD:-$root/build}
binary=${1:-$build/src/app/pixtrel}
bursts=${2:-50}
server=${PIXTREL_BENCH_SERVER:-pulseaudio}
bench=$build/bench/audio/audio_onset_latency_bench

die() {
    echo "onset-latency: $*" >&2
    exit 1
}

[[ -x $binary ]] || die "no program at $binary (give its path, or build the target pixtrel)"
[[ -x $bench ]] || die "no $bench: configure with -DPIXTREL_BENCH=ON and build the target audio_onset_latency_bench"
[[ $bursts =~ ^[1-9][0-9]*$ ]] || die "BURSTS must be a positive number"
case $server in
pulseaudio) server_script=$root/scripts/pulse-test-server.sh ;;
pipewire) server_script=$root/scripts/pipewire-test-server.sh ;;
*) die "PIXTREL_BENCH_SERVER must be pulseaudio or pipewire" ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/pixtrel-onset.XXXXXX")
cleanup() {
    bash "$server_script" stop "$work/server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

eval "$(bash "$server_script" start "$work/server")"
echo "Program: $binary"
echo "Sound server: $(pactl info | sed -n 's/^Server Name: //p')"
"$bench" "$binary" "$bursts"
