#!/usr/bin/env bash
# The output engine's line timed by the kernel instead of by a reader of the pseudo-terminal:
# runs wire_output_bench (300, 600 and 1024 LEDs every 15 and 25 ms at 2000000 bps) under
# `perf trace`, which records each write and queue check of the engine's thread with the
# kernel's time stamps and without stopping the program, then rebuilds the line an ideal UART
# would send from those writes and prints, per case, the share of frame boundaries with an idle
# line under 280 us, the smallest gap and any idle stretch inside a frame.
#
#   bench/ledout/kernel-timed-gaps.sh [wire_output_bench] [latch gap in us]
#
# Needs perf (linux-perf) and the right to trace system calls: root, or
# kernel.perf_event_paranoid at -1 with read access to /sys/kernel/tracing.
set -euo pipefail

bench=${1:-build-bench/bench/ledout/wire_output_bench}
latch_gap=${2:-300}
if [[ ! -x "$bench" ]]; then
    echo "no $bench: build it with -DPIXTREL_BENCH=ON (target wire_output_bench)" >&2
    exit 2
fi
command -v perf >/dev/null || { echo "perf is not installed (Debian: linux-perf)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Only write and ioctl: every other traced call is an event the program's threads pay for.
perf trace -o "$work/trace" -e write,ioctl -- "$bench" --trace-cases "$latch_gap" >"$work/cases"

echo "As the wire-speed port's reader saw it (the run under perf trace):"
grep -v '^trace-case ' "$work/cases"
echo
# A lost event is a write missing from the line: its frame would look idle or cut.
if grep -q 'LOST' "$work/trace"; then
    echo "perf trace lost events; the figures below are not complete:" >&2
    grep 'LOST' "$work/trace" >&2
fi
"$bench" --line-from-trace "$work/cases" "$work/trace"
