#!/usr/bin/env bash
# A virtual X display for tests: an Xvfb that picks a free display number, with its pid, log and
# display name in one directory.
#
#   xvfb-test-display.sh start DIR   start the display, wait until it is up, print the shell
#                                    "export" line of PIXTREL_TEST_DISPLAY; DIR/name holds it too
#   xvfb-test-display.sh stop DIR    stop that display
#
# Usage in a shell or CI:  eval "$(scripts/xvfb-test-display.sh start "$dir")"
#                          ... ; scripts/xvfb-test-display.sh stop "$dir"
set -euo pipefail

die() {
    echo "xvfb-test-display: $*" >&2
    exit 1
}

start() {
    local dir=${1:?start needs a directory}
    command -v Xvfb >/dev/null || die "Xvfb is not installed"
    mkdir -p "$dir"
    rm -f "$dir/name"
    # -noreset: by default the server resets whenever its last client leaves, and drops a client
    # that connects during the reset, so a program started just as another ended could not open
    # the display.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/number" \
        </dev/null >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    local i
    for ((i = 0; i < 100; i++)); do
        if [[ -s $dir/number ]]; then
            echo ":$(head -n 1 "$dir/number")" >"$dir/name"
            printf 'export PIXTREL_TEST_DISPLAY=%q\n' "$(cat "$dir/name")"
            return 0
        fi
        kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
        sleep 0.1
    done
    cat "$dir/xvfb.log" >&2
    stop "$dir"
    die "Xvfb did not start"
}

stop() {
    local dir=${1:?stop needs the directory}
    if [[ -f $dir/xvfb.pid ]]; then
        kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
        rm -f "$dir/xvfb.pid"
    fi
    rm -f "$dir/name" "$dir/number"
}

case ${1:-} in
start) start "${2:-}" ;;
stop) stop "${2:-}" ;;
*) die "usage: $0 start DIR | stop DIR" ;;
esac
