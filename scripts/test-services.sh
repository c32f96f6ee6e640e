#!/usr/bin/env bash
# The services some tests need, as CTest's fixtures start and stop them for a run: a private
# PulseAudio server (scripts/pulse-test-server.sh) and a virtual X display
# (scripts/xvfb-test-display.sh), each in a directory of the build tree where the tests find it.
# A service already running in the caller's environment (PIXTREL_PULSE_DIR,
# PIXTREL_TEST_DISPLAY, as scripts/test.sh exports them) is used instead of a second one.
#
#   test-services.sh start sound|display DIR
#   test-services.sh stop sound|display DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

die() {
    echo "test-services: $*" >&2
    exit 1
}

# DIR is the server's own directory, or a link to the one already running.
start_sound() {
    local dir=$1
    if [[ -n ${PIXTREL_PULSE_DIR:-} ]]; then
        [[ -S $PIXTREL_PULSE_DIR/native ]] || die "PIXTREL_PULSE_DIR has no server: $PIXTREL_PULSE_DIR"
        ln -s "$PIXTREL_PULSE_DIR" "$dir"
    else
        bash "$here/pulse-test-server.sh" start "$dir" >/dev/null
    fi
}

stop_sound() {
    local dir=$1
    if [[ -L $dir ]]; then
        rm "$dir"
    elif [[ -d $dir ]]; then
        bash "$here/pulse-test-server.sh" stop "$dir"
        rm -rf "$dir"
    fi
}

# DIR/name holds the display's name.
start_display() {
    local dir=$1
    if [[ -n ${PIXTREL_TEST_DISPLAY:-} ]]; then
        mkdir -p "$dir"
        echo "$PIXTREL_TEST_DISPLAY" >"$dir/name"
    else
        bash "$here/xvfb-test-display.sh" start "$dir" >/dev/null
    fi
}

stop_display() {
    local dir=$1
    [[ -d $dir ]] || return 0
    bash "$here/xvfb-test-display.sh" stop "$dir"
    rm -rf "$dir"
}

action=${1:-} service=${2:-} dir=${3:-}
[[ -n $dir ]] || die "usage: $0 start|stop sound|display DIR"
case $action/$service in
start/sound | start/display)
    # What a run that was cut short left behind goes first.
    "stop_$service" "$dir"
    mkdir -p "$(dirname "$dir")"
    "start_$service" "$dir"
    ;;
stop/sound | stop/display) "stop_$service" "$dir" ;;
*) die "usage: $0 start|stop sound|display DIR" ;;
esac
