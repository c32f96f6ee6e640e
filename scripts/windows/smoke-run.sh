#!/usr/bin/env bash
# Unpacks the Windows zip, starts its pixtrel.exe under Wine on an X display, waits for
# its main window, then ends the Wine session as a Windows logout does (every window is asked
# WM_QUERYENDSESSION, then told WM_ENDSESSION) and checks that the program ended by itself with
# status 0, its settings saved beside it and its log written.
#   bash scripts/windows/smoke-run.sh PIXTREL_ZIP [SCREENSHOT.png]
# The display is $PIXTREL_TEST_DISPLAY, else $DISPLAY. A screenshot of the whole display is
# taken with ImageMagick's `import` once the window is up, when a file name is given.
set -euo pipefail

zip=$(realpath "$1")
screenshot=${2:-}
export DISPLAY=${PIXTREL_TEST_DISPLAY:-${DISPLAY:?an X display is needed}}
unset WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d

scratch=$(mktemp -d /tmp/pixtrel-windows-run-XXXXXX)
export WINEPREFIX=$scratch/wine-prefix
program_pid=
cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "smoke run: $*" >&2
    for file in "$scratch"/program/pixtrel.log "$scratch"/wine.log; do
        [[ -f $file ]] && { echo "--- $file" >&2; tail -n 40 "$file" >&2; }
    done
    exit 1
}

# A deadline in seconds for a condition, checked a few times a second.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.2
    done
}

# The zip holds one folder with the program and its README, nothing else.
(cd "$scratch" && cmake -E tar xf "$zip")
mv "$scratch/pixtrel" "$scratch/program"
contents=$(cd "$scratch/program" && ls | tr '\n' ' ')
[[ $contents == "README.txt pixtrel.exe " ]] || fail "the zip holds: $contents"
wine wineboot --init >"$scratch/wine.log" 2>&1
wineserver --wait

(cd "$scratch/program" && exec wine pixtrel.exe) >>"$scratch/wine.log" 2>&1 &
program_pid=$!

main_window_shown() {
    xwininfo -root -tree 2>/dev/null | grep -q '"Pixtrel"'
}
wait_for 120 main_window_shown || fail "no window named Pixtrel within 120 s"
echo "smoke run: the main window is shown"
if [[ -n $screenshot ]]; then
    # The window has been mapped; give it a moment to draw before the picture is taken.
    sleep 2
    import -window root "$screenshot"
    echo "smoke run: screenshot in $screenshot"
fi

# Windows ends the program once the session's end has been answered, so the settings must be
# saved by then; the program then leaves by itself.
wine wineboot --end-session >>"$scratch/wine.log" 2>&1 || fail "wineboot --end-session failed"
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
wait_for 60 program_ended || fail "the program still runs 60 s after the end of the session"
status=0
wait "$program_pid" || status=$?
program_pid=
[[ $status -eq 0 ]] || fail "the program ended with status $status"

settings=$scratch/program/pixtrel.json
[[ -s $settings ]] || fail "no settings file beside the program"
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$settings" ||
    fail "the settings file is not JSON"
[[ -s $scratch/program/pixtrel.log ]] || fail "no log file beside the program"
echo "smoke run: the program saved its settings and ended with status 0"
