#!/usr/bin/env bash
# A private, headless PipeWire stack for tests: pipewire, WirePlumber and pipewire-pulse with
# their own runtime, state and config folders under one directory, speaking the PulseAudio
# protocol on DIR/runtime/pulse/native. Same names and shape as scripts/pulse-test-server.sh: the
# sink "pixtrel_test_sink" to play into (its monitor is the loopback source) and the source
# "pixtrel_test_source" fed through DIR/source.fifo, 48000 Hz stereo float32le, both defaults.
# Nothing outside the directory is touched; no session D-Bus is needed, and it runs as root.
#
#   pipewire-test-server.sh start [DIR]   start the stack (in DIR, or a new temp dir), wait until
#                                         it answers, print shell "export" lines: PULSE_SERVER,
#                                         PULSE_COOKIE, PIXTREL_PULSE_DIR,
#                                         PIXTREL_PULSE_SOURCE_FIFO
#   pipewire-test-server.sh stop DIR      stop it; remove DIR if "start" created it
#
# server.pid holds pipewire-pulse's pid, the process a PulseAudio client talks to: the tests'
# SIGKILL, SIGSTOP and SIGCONT go to it, as they go to pulseaudio itself. The sink is defined
# in pipewire's own config, so it outlives pipewire-pulse; "start" on a directory whose stack
# still runs starts only the missing pipewire-pulse again, as a restarted PulseAudio server.
set -euo pipefail

readonly SINK=pixtrel_test_sink
readonly SOURCE=pixtrel_test_source

die() {
    echo "pipewire-test-server: $*" >&2
    exit 1
}

# True while the process runs; a zombie that nobody reaps (no init in a container) has ended.
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n $state && $state != Z && $state != X ]]
}

# A config file without module-rt, which a root process in a container cannot use and which
# then holds up the start.
without_rt() {
    awk '/\{ *name = libpipewire-module-rt/ { skip = 1; match($0, /^ */); indent = RLENGTH; next }
        skip { if ($0 ~ /^ *}$/ && match($0, /^ */) && RLENGTH == indent) skip = 0; next }
        { print }' "$1"
}

environment() {
    local dir=$1
    export HOME=$dir/home XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config \
        XDG_STATE_HOME=$dir/state XDG_DATA_HOME=$dir/data PIPEWIRE_RUNTIME_DIR=$dir/runtime \
        PULSE_RUNTIME_PATH=$dir/runtime/pulse DISABLE_RTKIT=1
    # No session bus: a path that does not exist makes every D-Bus user give up at once.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-session-bus
    unset PULSE_SERVER PIPEWIRE_REMOTE
}

write_config() {
    local dir=$1 fifo=$2
    mkdir -p "$dir/config/pipewire/pipewire.conf.d" "$dir/config/wireplumber/main.lua.d" \
        "$dir/config/wireplumber/bluetooth.lua.d"
    without_rt /usr/share/pipewire/pipewire-pulse.conf >"$dir/config/pipewire/pipewire-pulse.conf"
    without_rt /usr/share/wireplumber/wireplumber.conf >"$dir/config/wireplumber/wireplumber.conf"

    # The sink lives in pipewire itself: one loaded through pipewire-pulse would die with it.
    cat >"$dir/config/pipewire/pipewire.conf.d/60-pixtrel.conf" <<CONF
context.objects = [
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = "$SINK"
            node.description = "Pixtrel Test Sink"
            media.class      = Audio/Sink
            object.linger    = true
            audio.format     = F32LE
            audio.rate       = 48000
            audio.channels   = 2
            audio.position   = [ FL FR ]
        }
    }
]
CONF
    # The pipe source needs the native protocol loaded first, so it goes at the end of the main
    # file's module list (a drop-in's modules would come too early).
    local tunnel
    tunnel=$(
        cat <<CONF
    { name = libpipewire-module-pipe-tunnel
        args = {
            tunnel.mode    = source
            pipe.filename  = "$fifo"
            audio.format   = F32LE
            audio.rate     = 48000
            audio.channels = 2
            audio.position = [ FL FR ]
            stream.props   = {
                node.name        = "$SOURCE"
                node.description = "Pixtrel Test Source"
            }
        }
    }
CONF
    )
    without_rt /usr/share/pipewire/pipewire.conf |
        TUNNEL=$tunnel awk '/^context.modules *= *\[/ { modules = 1 }
            modules && /^\]/ { print ENVIRON["TUNNEL"]; modules = 0 } { print }' \
            >"$dir/config/pipewire/pipewire.conf"

    # No portal, device reservation, logind or bluez: each wants a D-Bus service. Loaded before
    # 90-enable-all.lua, which acts on these settings.
    cat >"$dir/config/wireplumber/main.lua.d/60-pixtrel-headless.lua" <<'LUA'
default_access.properties["enable-flatpak-portal"] = false
alsa_monitor.enabled = false
alsa_monitor.properties["alsa.reserve"] = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
LUA
    cat >"$dir/config/wireplumber/bluetooth.lua.d/60-pixtrel-headless.lua" <<'LUA'
bluez_monitor.enabled = false
bluez_monitor.properties["with-logind"] = false
LUA
}

# Starts one program of the stack in the background; its pid goes to DIR/NAME.pid.
launch() {
    local dir=$1 name=$2
    shift 2
    (
        environment "$dir"
        exec setsid "$@" </dev/null >>"$dir/$name.log" 2>&1
    ) &
    echo $! >"$dir/$name.pid"
}

# Waits until `pactl info` answers and the sink is the default.
wait_ready() {
    local dir=$1 i
    for ((i = 0; i < 200; i++)); do
        if pactl_here "$dir" info 2>/dev/null | grep -q "^Default Sink: $SINK\$"; then
            return 0
        fi
        local pid
        for pid in pipewire wireplumber pipewire-pulse; do
            if [[ -f $dir/$pid.pid ]] && ! alive "$(cat "$dir/$pid.pid")"; then
                tail -n 20 "$dir/$pid.log" >&2 2>/dev/null || true
                die "$pid exited during start-up"
            fi
        done
        sleep 0.05
    done
    return 1
}

pactl_here() {
    local dir=$1
    shift
    PULSE_SERVER=unix:$dir/runtime/pulse/native PULSE_COOKIE=$dir/cookie HOME=$dir/home \
        XDG_CONFIG_HOME=$dir/config pactl "$@"
}

start() {
    for program in pipewire wireplumber pipewire-pulse pactl pw-metadata; do
        command -v "$program" >/dev/null || die "$program is not installed"
    done
    local dir=${1:-}
    if [[ -z $dir ]]; then
        dir=$(mktemp -d "${TMPDIR:-/tmp}/pixtrel-pipewire.XXXXXX")
        : >"$dir/.created-by-script"
    fi
    mkdir -p "$dir/runtime" "$dir/state" "$dir/config" "$dir/home" "$dir/data"
    chmod 700 "$dir" "$dir/runtime"
    dir=$(cd "$dir" && pwd)
    local fifo=$dir/source.fifo

    if [[ -f $dir/pipewire.pid ]] && alive "$(cat "$dir/pipewire.pid")"; then
        # The graph still runs: a new pipewire-pulse is the restarted PulseAudio server.
        rm -f "$dir/runtime/pulse/native"
        launch "$dir" pipewire-pulse pipewire-pulse
    else
        rm -f "$fifo" "$dir/runtime/pulse/native"
        write_config "$dir" "$fifo"
        launch "$dir" pipewire pipewire
        local i
        for ((i = 0; i < 100; i++)); do
            [[ -S $dir/runtime/pipewire-0 ]] && break
            sleep 0.05
        done
        [[ -S $dir/runtime/pipewire-0 ]] || die "pipewire did not start: $(tail -n 5 "$dir/pipewire.log")"
        # WirePlumber first: it owns the "default" metadata the defaults are stored in.
        launch "$dir" wireplumber wireplumber
        launch "$dir" pipewire-pulse pipewire-pulse
    fi
    cp "$dir/pipewire-pulse.pid" "$dir/server.pid"

    local i
    for ((i = 0; i < 100; i++)); do
        pactl_here "$dir" info >/dev/null 2>&1 && break
        sleep 0.05
    done
    pactl_here "$dir" set-default-sink "$SINK" >/dev/null 2>&1 || true
    pactl_here "$dir" set-default-source "$SOURCE" >/dev/null 2>&1 || true
    if ! wait_ready "$dir"; then
        stop "$dir" || true
        die "the PipeWire stack did not answer within 10 s"
    fi
    printf 'export PULSE_SERVER=%q\n' "unix:$dir/runtime/pulse/native"
    printf 'export PULSE_COOKIE=%q\n' "$dir/cookie"
    printf 'export PIXTREL_PULSE_DIR=%q\n' "$dir"
    printf 'export PIXTREL_PULSE_SOURCE_FIFO=%q\n' "$fifo"
}

stop() {
    local dir=${1:-}
    [[ -n $dir && -d $dir ]] || die "stop needs the server directory"
    local name pid i
    for name in pipewire-pulse wireplumber pipewire; do
        [[ -f $dir/$name.pid ]] || continue
        pid=$(cat "$dir/$name.pid")
        kill -CONT "$pid" 2>/dev/null || true
        if kill -TERM "$pid" 2>/dev/null; then
            for ((i = 0; i < 100; i++)); do
                alive "$pid" || break
                sleep 0.05
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/$name.pid"
    done
    rm -f "$dir/server.pid"
    if [[ -f $dir/.created-by-script ]]; then
        rm -rf "$dir"
    fi
}

case ${1:-} in
start) start "${2:-}" ;;
stop) stop "${2:-}" ;;
*) die "usage: $0 start [DIR] | stop DIR" ;;
esac
