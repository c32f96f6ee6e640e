#!/usr/bin/env bash
# A private PulseAudio server for tests: its own runtime, state and config folders under one
# directory, a native socket in that directory, a null sink to play into (its monitor is the
# loopback source) and a pipe source that a test feeds through a FIFO. Nothing outside the
# directory is touched, and it runs as root as well as as a user.
#
#   pulse-test-server.sh start [DIR]   start a server (in DIR, or a new temp dir), wait until it
#                                      answers, print shell "export" lines: PULSE_SERVER,
#                                      PULSE_COOKIE, PIXTREL_PULSE_DIR, PIXTREL_PULSE_SOURCE_FIFO
#   pulse-test-server.sh stop DIR      stop that server; remove DIR if "start" created it
#
# Usage in a shell or CI:  eval "$(scripts/pulse-test-server.sh start)"
#                          ... ; scripts/pulse-test-server.sh stop "$PIXTREL_PULSE_DIR"
# Sink "pixtrel_test_sink" and source "pixtrel_test_source" (48000 Hz, 2 channels, float32le
# through DIR/source.fifo) are the server's defaults.
# PIXTREL_PULSE_SHM=yes: clients get their audio through shared memory, as from a desktop's
# server; by default it goes through the socket, which needs no shared memory on the machine.
set -euo pipefail

readonly SINK=pixtrel_test_sink
readonly SOURCE=pixtrel_test_source

die() {
    echo "pulse-test-server: $*" >&2
    exit 1
}

start() {
    command -v pulseaudio >/dev/null || die "pulseaudio is not installed"
    local dir=${1:-}
    if [[ -z $dir ]]; then
        dir=$(mktemp -d "${TMPDIR:-/tmp}/pixtrel-pulse.XXXXXX")
        : >"$dir/.created-by-script"
    fi
    mkdir -p "$dir/runtime" "$dir/state" "$dir/config" "$dir/home"
    chmod 700 "$dir" "$dir/runtime"
    dir=$(cd "$dir" && pwd)
    # module-pipe-source makes the FIFO itself and refuses one that exists.
    local socket=$dir/native fifo=$dir/source.fifo
    rm -f "$fifo"
    local disable_shm=yes
    case ${PIXTREL_PULSE_SHM:-no} in
    yes) disable_shm=no ;;
    no) ;;
    *) die "PIXTREL_PULSE_SHM must be yes or no" ;;
    esac

    # Module arguments: the descriptions carry spaces, so they are quoted twice.
    cat >"$dir/server.pa" <<PA
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
load-module module-null-sink sink_name=$SINK format=float32le rate=48000 channels=2 sink_properties="device.description='Pixtrel Test Sink'"
load-module module-pipe-source source_name=$SOURCE file=$fifo format=float32le rate=48000 channels=2 source_properties="device.description='Pixtrel Test Source'"
set-default-sink $SINK
set-default-source $SOURCE
PA

    # Server side: every path it might write goes into the directory.
    (
        export HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config \
            XDG_STATE_HOME=$dir/state PULSE_RUNTIME_PATH=$dir/runtime PULSE_STATE_PATH=$dir/state \
            PULSE_COOKIE=$dir/cookie
        unset PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
        exec setsid pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 \
            --disallow-exit --disallow-module-loading=no --use-pid-file=no --realtime=no \
            --high-priority=no --disable-shm=$disable_shm --log-target=file:"$dir/server.log" \
            -F "$dir/server.pa" </dev/null >/dev/null 2>&1
    ) &
    echo $! >"$dir/server.pid"

    # Ready when the socket answers; pactl uses the same private cookie, so $HOME stays clean.
    local i
    for ((i = 0; i < 100; i++)); do
        if PULSE_SERVER=unix:$socket PULSE_COOKIE=$dir/cookie HOME=$dir/home \
            XDG_CONFIG_HOME=$dir/config pactl info >/dev/null 2>&1; then
            printf 'export PULSE_SERVER=%q\n' "unix:$socket"
            printf 'export PULSE_COOKIE=%q\n' "$dir/cookie"
            printf 'export PIXTREL_PULSE_DIR=%q\n' "$dir"
            printf 'export PIXTREL_PULSE_SOURCE_FIFO=%q\n' "$fifo"
            return 0
        fi
        if ! alive "$(cat "$dir/server.pid")"; then
            cat "$dir/server.log" >&2 2>/dev/null || true
            die "pulseaudio exited during start-up"
        fi
        sleep 0.05
    done
    stop "$dir" || true
    die "pulseaudio did not answer within 5 s"
}

# True while the process runs; a zombie that nobody reaps (no init in a container) has ended.
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n $state && $state != Z && $state != X ]]
}

stop() {
    local dir=${1:-}
    [[ -n $dir && -d $dir ]] || die "stop needs the server directory"
    if [[ -f $dir/server.pid ]]; then
        local pid i
        pid=$(cat "$dir/server.pid")
        if kill -TERM "$pid" 2>/dev/null; then
            for ((i = 0; i < 100; i++)); do
                alive "$pid" || break
                sleep 0.05
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/server.pid"
    fi
    if [[ -f $dir/.created-by-script ]]; then
        rm -rf "$dir"
    fi
}

case ${1:-} in
start) start "${2:-}" ;;
stop) stop "${2:-}" ;;
*) die "usage: $0 start [DIR] | stop DIR" ;;
esac
