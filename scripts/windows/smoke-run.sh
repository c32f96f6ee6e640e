#!/usr/bin/env bash
# Unpacks the Windows zip, starts its pixtrel.exe under Wine on an X display, waits for its
# main window, then ends the Wine session as a Windows logout does: every window is asked
# WM_QUERYENDSESSION, then told WM_ENDSESSION, after which the process is ended from outside.
# Checks that the settings were saved beside the program by then, and that the close sequence
# turned the strip off: the port the first start opens, COM10, is a pseudo-terminal
# (scripts/windows/pty-line.py), and what it received must decode to eight black LEDs.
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
line_pid=
cleanup() {
    [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
    [[ -n $line_pid ]] && kill "$line_pid" 2>/dev/null || true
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
# Wine learns its COM ports from this key when it starts, so the prefix's Wine ends once more.
wine reg add 'HKLM\Software\Wine\Ports' /v COM10 /d "$scratch/com10" /f >>"$scratch/wine.log" 2>&1
wineserver --wait
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python3 "$here/pty-line.py" hold "$scratch/com10" "$scratch/line.bin" &
line_pid=$!
wait_for 10 test -L "$scratch/com10" || fail "no pseudo-terminal for COM10"

# Not exec'd (hence the "|| true"): the shell around it ends normally when Windows ends the
# program from outside, with no "Killed" from the shell running this script.
(cd "$scratch/program" && wine pixtrel.exe || true) >>"$scratch/wine.log" 2>&1 &
program_pid=$!

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
main_window_shown() {
    xwininfo -root -tree 2>/dev/null | grep -q '"Pixtrel"'
}
window_or_end() { main_window_shown || program_ended; }
wait_for 120 window_or_end || fail "no window named Pixtrel within 120 s"
program_ended && fail "the program ended before it showed its window"
echo "smoke run: the main window is shown"
if [[ -n $screenshot ]]; then
    # The window has been mapped; give it a moment to draw before the picture is taken.
    sleep 2
    import -window root "$screenshot"
    echo "smoke run: screenshot in $screenshot"
fi

# Nothing is saved before the session ends: a first start without a settings file stays so.
settings=$scratch/program/pixtrel.json
[[ ! -e $settings ]] || fail "settings were saved before the session ended"
# Windows ends the process once it has answered the end of the session (so does Wine), so the
# settings must be saved by the answer, not afterwards.
wine wineboot --end-session >>"$scratch/wine.log" 2>&1 || fail "wineboot --end-session failed"
wait_for 60 program_ended || fail "the program still runs 60 s after the end of the session"
wait "$program_pid" 2>/dev/null || true
program_pid=
[[ -s $settings ]] || fail "no settings file beside the program after the session ended"
python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$settings" ||
    fail "the settings file is not JSON"
echo "smoke run: the program saved its settings at the end of the session"
leds=$(python3 "$here/pty-line.py" decode "$scratch/line.bin") ||
    fail "COM10 received what is no WS2812 line: $(od -An -tx1 "$scratch/line.bin" | head -n 4)"
[[ $leds == "$(printf '0 0 0\n%.0s' {1..8})" ]] ||
    fail "COM10 received other LEDs than eight black ones: $(echo "$leds" | tr '\n' ',')"
echo "smoke run: the strip was turned off through COM10 (8 black LEDs)"
