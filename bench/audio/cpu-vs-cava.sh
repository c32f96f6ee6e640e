#!/usr/bin/env bash
# CPU of the program on each audio page against cava on the same monitor source at the same
# frame rate, with pink noise playing into a private null sink: runs alternate between the two,
# and each case prints the median ratio of its pairs and the sound server's CPU during each.
#
#   bench/audio/cpu-vs-cava.sh [PIXTREL_BINARY] [SECONDS] [PAIRS]
#
# PIXTREL_BINARY  the program to measure (default: the bench build tree's, built when needed)
# SECONDS         measured time of each run (default 20), after 3 s to settle
# PAIRS           runs of each program per case (default 3)
# Environment:
#   PIXTREL_BENCH_SERVER=pulseaudio|pipewire   the sound server (default pulseaudio)
#   PIXTREL_BENCH_SHM=yes|no                   PulseAudio hands audio to its clients through
#                                              shared memory, as a desktop's does (default
#                                              yes), or through the socket
#   PIXTREL_BENCH_DISPLAY=offscreen|xvfb       where the window paints (default offscreen)
#   PIXTREL_BENCH_CASES=REGEX                  only the cases whose label matches (grep -E)
#   PIXTREL_BENCH_THREADS=1                    also print each thread's CPU and wakeups
#   PIXTREL_BENCH_TOGETHER=1                   run both programs at once and measure them
#                                              over the same seconds: the ratio is then free
#                                              of the machine's drift from run to run; the
#                                              server's CPU is then that of both at once
#   PIXTREL_BENCH_BUILD=DIR                    the build tree for the bench programs (default
#                                              build-bench; configured with -DPIXTREL_BENCH=ON
#                                              when it does not exist)
#
# CPU is the run time of all the process's threads (the scheduler's count), in % of one core;
# wakeups are the voluntary context switches of all its threads, per second.
# The program's port is a pseudo-terminal that a helper reads as fast as it is written; its
# frame count shows that the page ran at its rate and followed the noise.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
binary=${1:-}
seconds=${2:-20}
pairs=${3:-3}
display=${PIXTREL_BENCH_DISPLAY:-offscreen}
together=${PIXTREL_BENCH_TOGETHER:-}
readonly leds=300 settle=3 sink=pixtrel_test_sink

die() {
    echo "cpu-vs-cava: $*" >&2
    exit 1
}

[[ $seconds =~ ^[1-9][0-9]*$ ]] || die "SECONDS must be a positive number"
[[ $pairs =~ ^[1-9][0-9]*$ ]] || die "PAIRS must be a positive number"
command -v cava >/dev/null || die "cava is not installed: sudo apt-get install -y cava"
command -v sox >/dev/null || die "sox is not installed: sudo apt-get install -y sox"
command -v pacat >/dev/null || die "pacat is not installed: sudo apt-get install -y pulseaudio-utils"
[[ -r /proc/self/schedstat ]] || die "this kernel does not report threads' run times (/proc/PID/schedstat)"
# shellcheck source-path=SCRIPTDIR source=bench-server.sh
source "$root/bench/audio/bench-server.sh"
bench_server_choose
case $display in
offscreen) ;;
xvfb) command -v Xvfb >/dev/null || die "Xvfb is not installed: sudo apt-get install -y xvfb" ;;
*) die "PIXTREL_BENCH_DISPLAY must be offscreen or xvfb" ;;
esac

# shellcheck source-path=SCRIPTDIR source=bench-build.sh
source "$root/bench/audio/bench-build.sh"
if [[ -z $binary ]]; then
    bench_build_targets audio_port_drain pixtrel
    binary=$bench_build/src/app/pixtrel
else
    bench_build_targets audio_port_drain
fi
[[ -x $binary ]] || die "no program at $binary"
binary=$(readlink -f "$binary")
# The program names its settings file after its executable.
program_name=$(basename "$binary")
[[ $program_name == ?*.* ]] && program_name=${program_name%.*}
drain=$bench_build/bench/audio/audio_port_drain

work=$(mktemp -d "${TMPDIR:-/tmp}/pixtrel-cpu.XXXXXX")
# Processes this script started, ended at exit in reverse order.
started=()
cleanup() {
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill -TERM "${started[i]}" 2>/dev/null || true
    done
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        wait "${started[i]}" 2>/dev/null || true
    done
    bash "$server_script" stop "$work/server" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The cava that runs beside the measured program, when both run at once.
together_pid=

# Ends one process this script started and forgets it.
finish() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    for i in "${!started[@]}"; do
        [[ ${started[i]} == "$pid" ]] && unset 'started[i]'
    done
    started=("${started[@]}")
}

eval "$(bash "$server_script" start "$work/server")"
if [[ $server == pulseaudio ]]; then
    server_pids=$(cat "$work/server/server.pid")
else
    server_pids="$(cat "$work/server/pipewire.pid") $(cat "$work/server/pipewire-pulse.pid")"
fi

program_environment=(QT_QPA_PLATFORM=offscreen)
if [[ $display == xvfb ]]; then
    # -noreset: a server that resets as one run's program leaves can drop the next one's.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
    started+=($!)
    for ((i = 0; i < 100; i++)); do
        [[ -s $work/display ]] && break
        sleep 0.05
    done
    [[ -s $work/display ]] || die "Xvfb did not start"
    program_environment=(QT_QPA_PLATFORM=xcb DISPLAY=":$(cat "$work/display")")
fi

# Ten seconds of pink noise, played over and over without a gap.
sox -n -r 48000 -c 2 -b 32 -e floating-point -t raw "$work/noise.raw" synth 10 pinknoise vol 0.5
(while cat "$work/noise.raw"; do :; done) |
    pacat --raw --format=float32le --rate=48000 --channels=2 --latency-msec=100 \
        --device="$sink" &
started+=($!)

# CPU time of all the threads of the given processes, in microseconds. The scheduler counts
# it in nanoseconds (/proc/PID/task/TID/schedstat); utime and stime are only sampled at each
# clock tick, which misses or doubles short runs.
cpu_us() {
    local pid
    for pid in "$@"; do
        cat "/proc/$pid"/task/*/schedstat 2>/dev/null
    done | awk '{ ns += $1 } END { printf "%.0f\n", ns / 1000 }'
}

# How often the process's threads went to sleep and were woken: the voluntary context switches
# of all its threads. Unlike CPU time, the count hardly depends on what else the machine runs.
wakeups() {
    cat "/proc/$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}

# One line per thread of the process, sorted by thread id: id, name, voluntary context
# switches, run time in nanoseconds.
threads() {
    local task
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
            "$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status")" \
            "$(cut -d ' ' -f 1 "$task/schedstat")"
    done 2>/dev/null | sort -k 1,1
}

# core_percent MICROSECONDS: CPU time over the measured seconds, in % of one core.
core_percent() {
    awk -v d="$1" -v s="$seconds" 'BEGIN { printf "%.2f", d / 1e4 / s }'
}

# measure PID [SETTLE]: waits SETTLE seconds (default: the settle time), then measures the
# process and the server; sets run_cpu and run_server (% of one core) and run_wakeups (per s).
# A running cava in together_pid is measured over the same seconds: together_cpu and
# together_wakeups, and together_bars (the bytes it wrote then).
measure() {
    local pid=$1 before server_before wakeups_before after server_after wakeups_after
    local threads_before other_before other_wakeups_before bars_before
    sleep "${2:-$settle}"
    kill -0 "$pid" 2>/dev/null || die "a measured process ended early; see $work"
    if [[ -n $together_pid ]]; then
        kill -0 "$together_pid" 2>/dev/null || die "cava ended early; see $work"
        other_before=$(cpu_us "$together_pid") other_wakeups_before=$(wakeups "$together_pid")
        bars_before=$(stat -c %s "$together_bars_file")
    fi
    # shellcheck disable=SC2086
    before=$(cpu_us "$pid") server_before=$(cpu_us $server_pids) wakeups_before=$(wakeups "$pid")
    threads_before=$(threads "$pid")
    sleep "$seconds"
    # shellcheck disable=SC2086
    after=$(cpu_us "$pid") server_after=$(cpu_us $server_pids) wakeups_after=$(wakeups "$pid")
    if [[ -n $together_pid ]]; then
        together_cpu=$(core_percent $(($(cpu_us "$together_pid") - other_before)))
        together_wakeups=$((($(wakeups "$together_pid") - other_wakeups_before) / seconds))
        together_bars=$(($(stat -c %s "$together_bars_file") - bars_before))
    fi
    if [[ -n ${PIXTREL_BENCH_THREADS:-} ]]; then
        join <(echo "$threads_before") <(threads "$pid") | awk -v s="$seconds" '
            { printf "    thread %-16s %6.2f %% %5.0f wakeups/s\n", $2, ($7 - $4) / 1e7 / s, ($6 - $3) / s }'
    fi
    run_cpu=$(core_percent $((after - before)))
    run_server=$(core_percent $((server_after - server_before)))
    run_wakeups=$(((wakeups_after - wakeups_before) / seconds))
}

# run_pixtrel TAB PAGE INTERVAL WIDTH HEIGHT: one measured run; also sets run_frames.
run_pixtrel() {
    local tab=$1 page=$2 interval=$3 width=$4 height=$5
    local attempt dir drain_pid pid drains=()
    # A pseudo-terminal's name is reused once it is closed, and a program elsewhere on the
    # machine that still reopens an old port of that name may take the new one first; the
    # program then finds its port busy, and the run moves to a new port while it keeps the
    # taken one open, so that the next gets another name.
    for ((attempt = 0; attempt < 4; attempt++)); do
        dir=$work/pixtrel-run-$attempt
        rm -rf "$dir"
        mkdir -p "$dir/config/pixtrel" "$dir/state" "$dir/runtime"
        chmod 700 "$dir/runtime"
        "$drain" $((leds * 8)) "$dir/port" >"$dir/port.stats" &
        drain_pid=$!
        started+=("$drain_pid")
        drains+=("$drain_pid")
        for ((i = 0; i < 100; i++)); do
            [[ -s $dir/port ]] && break
            sleep 0.02
        done
        [[ -s $dir/port ]] || die "the port helper did not start"
        cat >"$dir/config/pixtrel/$program_name.json" <<JSON
{
    "frmMain": { "activeTabIndex": $tab, "width": $width, "height": $height },
    "logging": { "logToFile": true },
    "serialPort": { "name": "$(cat "$dir/port")", "openAtStartup": true },
    "ws2812": { "ledCount": $leds, "turnOffOnClose": false },
    "$page": { "autoStart": true, "updateIntervalMs": $interval, "audioDeviceId": "",
               "audioInput": false }
}
JSON
        env "${program_environment[@]}" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
            XDG_RUNTIME_DIR="$dir/runtime" "$binary" >"$dir/output.txt" 2>&1 </dev/null &
        pid=$!
        started+=("$pid")
        local log=$dir/state/pixtrel/$program_name.log
        for ((i = 0; i < 200; i++)); do
            grep -qs "Application started" "$log" && break
            sleep 0.05
        done
        # The port opens on the output engine's thread, which reports a failure just after.
        sleep 0.5
        grep -qs "COM port open failed" "$log" || break
        finish "$pid"
    done
    grep -qs "COM port open failed" "$log" && die "the program's port never opened; see $dir"
    measure "$pid"
    finish "$pid"
    for drain_pid in "${drains[@]}"; do
        finish "$drain_pid"
    done
    # "frames N changed M seconds S bad B"
    read -r _ frames _ changed _ span _ bad <"$dir/port.stats"
    [[ $bad == 0 ]] || die "the port carried $bad frames that are not WS2812 data"
    run_frames=$(awk -v f="$frames" -v c="$changed" -v s="$span" \
        'BEGIN { printf "%.1f frames/s, %.0f %% changed", f / s, f ? 100 * c / f : 0 }')
}

# start_cava RATE: starts cava on the monitor; sets cava_pid and cava_bars (its output file).
start_cava() {
    local rate=$1
    local dir=$work/cava-run
    rm -rf "$dir"
    mkdir -p "$dir"
    cat >"$dir/config" <<CONF
[general]
framerate = $rate
bars = 32
sleep_timer = 0
[input]
method = pulse
source = $sink.monitor
[output]
method = raw
channels = mono
raw_target = $dir/bars
data_format = binary
bit_format = 16bit
CONF
    : >"$dir/bars"
    cava -p "$dir/config" >"$dir/output.txt" 2>&1 </dev/null &
    cava_pid=$!
    cava_bars=$dir/bars
    started+=("$cava_pid")
}

# cava_rate BYTES: the frames per second of BYTES of its output over the measured seconds.
cava_rate() {
    awk -v b="$1" -v s="$seconds" 'BEGIN { printf "%.1f frames/s", b / 64 / s }'
}

# run_cava RATE: one measured run; also sets run_frames.
run_cava() {
    local size_before size_after
    start_cava "$1"
    sleep "$settle"
    size_before=$(stat -c %s "$cava_bars")
    # The frame count covers the measured part only.
    measure "$cava_pid" 0
    size_after=$(stat -c %s "$cava_bars")
    finish "$cava_pid"
    run_frames=$(cava_rate $((size_after - size_before)))
}

# run_together RATE TAB PAGE INTERVAL WIDTH HEIGHT: both programs at once, measured over the
# same seconds; sets the results of both runs.
run_together() {
    local rate=$1
    shift
    start_cava "$rate"
    together_pid=$cava_pid together_bars_file=$cava_bars
    run_pixtrel "$@"
    together_pid=
    finish "$cava_pid"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "Program: $binary"
echo "Sound server: $(pactl info | sed -n 's/^Server Name: //p')$server_note; display: $display"
runs="$pairs pairs of $seconds s"
[[ -n $together ]] && runs="$pairs runs of both at once for $seconds s"
echo "$runs per case, pink noise into a null sink, $leds LEDs, cava with 32 bars"
echo

# case: label, tab shown at start, page settings group, interval, window width and height
cases=(
    "spectrum 15 ms, tab visible|4|spectrumAnalyzer|15|600|400"
    "spectrum 25 ms, tab visible|4|spectrumAnalyzer|25|600|400"
    "VU meter 25 ms, tab visible|3|audioVisualisation|25|600|400"
    "spectrum 15 ms, another tab visible|0|spectrumAnalyzer|15|600|400"
    "VU meter 15 ms, another tab visible|0|audioVisualisation|15|600|400"
    "spectrum 15 ms, tab visible, 800x600|4|spectrumAnalyzer|15|800|600"
)
summary=()
for item in "${cases[@]}"; do
    IFS='|' read -r label tab page interval width height <<<"$item"
    grep -qE -- "${PIXTREL_BENCH_CASES:-.}" <<<"$label" || continue
    rate=$(((1000 + interval / 2) / interval))
    echo "$label (cava at $rate frames/s)"
    ratios=() pixtrel_server=() cava_server=() pixtrel_wakeups=() cava_wakeups=()
    for ((pair = 0; pair < pairs; pair++)); do
        if [[ -n $together ]]; then
            run_together "$rate" "$tab" "$page" "$interval" "$width" "$height"
            pixtrel_cpu=$run_cpu pixtrel_server+=("$run_server") pixtrel_frames=$run_frames
            pixtrel_wakeups+=("$run_wakeups")
            cava_cpu=$together_cpu cava_server+=("$run_server")
            cava_frames=$(cava_rate "$together_bars") cava_wakeups+=("$together_wakeups")
        else
            # Alternating which goes first spreads a drift of the machine over both.
            for which in $( ((pair % 2 == 0)) && echo "pixtrel cava" || echo "cava pixtrel"); do
                if [[ $which == pixtrel ]]; then
                    run_pixtrel "$tab" "$page" "$interval" "$width" "$height"
                    pixtrel_cpu=$run_cpu pixtrel_server+=("$run_server") pixtrel_frames=$run_frames
                    pixtrel_wakeups+=("$run_wakeups")
                else
                    run_cava "$rate"
                    cava_cpu=$run_cpu cava_server+=("$run_server") cava_frames=$run_frames
                    cava_wakeups+=("$run_wakeups")
                fi
            done
        fi
        ratio=$(awk -v p="$pixtrel_cpu" -v c="$cava_cpu" 'BEGIN { if (c > 0) printf "%.2f", p / c; else print "inf" }')
        ratios+=("$ratio")
        if [[ -n $together ]]; then
            server_text=$(printf 'server %.2f %% serving both' "${pixtrel_server[-1]}")
        else
            server_text=$(printf 'server %.2f %% / %.2f %%' "${pixtrel_server[-1]}" "${cava_server[-1]}")
        fi
        printf '  pair %d: Pixtrel %6.2f %% (%s, %d wakeups/s), cava %6.2f %% (%s, %d wakeups/s), ratio %s; %s\n' \
            $((pair + 1)) "$pixtrel_cpu" "$pixtrel_frames" "${pixtrel_wakeups[-1]}" "$cava_cpu" \
            "$cava_frames" "${cava_wakeups[-1]}" "$ratio" "$server_text"
    done
    median_ratio=$(printf '%s\n' "${ratios[@]}" | median)
    median_pixtrel_server=$(printf '%s\n' "${pixtrel_server[@]}" | median)
    median_cava_server=$(printf '%s\n' "${cava_server[@]}" | median)
    [[ -n $together ]] && median_cava_server=
    median_pixtrel_wakeups=$(printf '%s\n' "${pixtrel_wakeups[@]}" | median | awk '{ printf "%.0f", $1 }')
    median_cava_wakeups=$(printf '%s\n' "${cava_wakeups[@]}" | median | awk '{ printf "%.0f", $1 }')
    summary+=("$(printf '%-40s %8s %14s %14s %14s' "$label" "$median_ratio" "$median_pixtrel_server" "$median_cava_server" "$median_pixtrel_wakeups/$median_cava_wakeups")")
done

[[ ${#summary[@]} -gt 0 ]] || die "no case matches PIXTREL_BENCH_CASES=$PIXTREL_BENCH_CASES"
echo
echo "Medians (CPU in % of one core)"
server_columns=("server, Pixtrel" "server, cava")
# One server served both at once: one figure.
[[ -n $together ]] && server_columns=("server, both" "")
printf '%-40s %8s %14s %14s %14s\n' "case" "Pixtrel/cava" "${server_columns[@]}" "wakeups/s, P / c"
printf '%s\n' "${summary[@]}"
