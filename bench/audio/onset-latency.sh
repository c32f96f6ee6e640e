#!/usr/bin/env bash
# Tone onset on the sink to the first changed frame on the port: p50, p90, max (and min, and
# bursts without an answer) for the VU meter and the spectrum at 15 and 25 ms, all in one run
# against a private sound server whose default sink is a null sink.
#
#   bench/audio/onset-latency.sh [PIXTREL_BINARY] [BURSTS]
#
# PIXTREL_BINARY  the program to measure (default: the bench build tree's, built when needed)
# BURSTS          bursts per case (default 50; fewer for a quick run)
# Environment:
#   PIXTREL_BENCH_SERVER=pulseaudio|pipewire   the sound server (default pulseaudio)
#   PIXTREL_BENCH_SHM=yes|no                   PulseAudio hands audio to its clients through
#                                              shared memory, as a desktop's does (default
#                                              yes), or through the socket
#   PIXTREL_BENCH_MONITOR_FRAGMENT_MS=N        the monitor listener's fragments (default:
#                                              the program's on that server, 20 ms on
#                                              PulseAudio, 10 elsewhere): for a build with
#                                              other fragments, which a shorter one would
#                                              override at the sink
#   PIXTREL_BENCH_BUILD=DIR                    the build tree for the bench programs (default
#                                              build-bench; configured with -DPIXTREL_BENCH=ON
#                                              when it does not exist)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
binary=${1:-}
bursts=${2:-50}

die() {
    echo "onset-latency: $*" >&2
    exit 1
}

[[ $bursts =~ ^[1-9][0-9]*$ ]] || die "BURSTS must be a positive number"
# shellcheck source-path=SCRIPTDIR source=bench-server.sh
source "$root/bench/audio/bench-server.sh"
bench_server_choose

# shellcheck source-path=SCRIPTDIR source=bench-build.sh
source "$root/bench/audio/bench-build.sh"
if [[ -z $binary ]]; then
    bench_build_targets audio_onset_latency_bench pixtrel
    binary=$bench_build/src/app/pixtrel
else
    bench_build_targets audio_onset_latency_bench
fi
[[ -x $binary ]] || die "no program at $binary"
bench=$bench_build/bench/audio/audio_onset_latency_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/pixtrel-onset.XXXXXX")
cleanup() {
    bash "$server_script" stop "$work/server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

eval "$(bash "$server_script" start "$work/server")"
echo "Program: $binary"
echo "Sound server: $(pactl info | sed -n 's/^Server Name: //p')$server_note"
"$bench" "$binary" "$bursts"
