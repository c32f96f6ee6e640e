#!/usr/bin/env bash
# Unpacks the Windows zip and starts its pixtrel.exe under Wine on an X display, with a settings
# file beside it that names only the page to show, "One for all". The port it opens, COM10, is a
# pseudo-terminal (scripts/windows/pty-line.py). Once the main window is up, a click on the Red
# slider and the End key (xdotool) set red to 255, and the page writes eight red LEDs. Then the
# Wine session ends as a Windows logout does: every window is asked WM_QUERYENDSESSION, then told
# WM_ENDSESSION, after which the process is ended from outside. Checks that the settings were
# saved beside the program by then, and that the port received whole frames, the last of them
# eight black LEDs from the close sequence and the one before eight red ones.
#   bash scripts/windows/smoke-run.sh PIXTREL_ZIP [SCREENSHOT.png]
# The display is $PIXTREL_TEST_DISPLAY, else $DISPLAY. A screenshot of the whole display is
# taken with ImageMagick's `import` once red is on the strip, when a file name is given.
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
    ps -eo pid,etime,stat,comm | grep -i 'wine\|pixtrel\|\.exe' >&2 || true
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

# The program file carries its icon, in the sizes Explorer picks from, and its version, the one
# in the zip's name.
exe=$scratch/program/pixtrel.exe
wrestool --extract --type=group_icon --output="$scratch/icon.ico" "$exe" ||
    fail "pixtrel.exe holds no icon"
icon_sizes=$(icotool --list "$scratch/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n |
    tr '\n' ' ')
[[ $icon_sizes == "16 24 32 48 64 128 256 " ]] || fail "the icon's sizes are: $icon_sizes"
zip_version=$(basename "$zip" | sed -n 's/^pixtrel-\(.*\)-windows-x64\.zip$/\1/p')
version_strings=$(wrestool --extract --type=version --raw "$exe" | strings --encoding=l)
for name in FileVersion ProductVersion; do
    grep -A1 -x "$name" <<<"$version_strings" | tail -n 1 | grep -qx "$zip_version" ||
        fail "pixtrel.exe's $name is not $zip_version: $version_strings"
done
wine wineboot --init >"$scratch/wine.log" 2>&1
# Wine learns its COM ports from this key when it starts, so the prefix's Wine ends once more.
wine reg add 'HKLM\Software\Wine\Ports' /v COM10 /d "$scratch/com10" /f >>"$scratch/wine.log" 2>&1
wineserver --wait
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python3 "$here/pty-line.py" hold "$scratch/com10" "$scratch/line.bin" &
line_pid=$!
wait_for 10 test -L "$scratch/com10" || fail "no pseudo-terminal for COM10"

# Only the page and a log file; the program fills in the rest, and the save at the end writes
# all of it.
settings=$scratch/program/pixtrel.json
echo '{ "frmMain" : { "activeTabIndex" : 2 }, "logging" : { "logToFile" : true } }' >"$settings"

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

# The Red slider's groove, in the window's own coordinates: the same wherever the window lies.
window=$(xwininfo -root -tree | awk '/"Pixtrel":/ { print $1; exit }')
red_on_the_strip() { python3 "$here/pty-line.py" decode "$scratch/line.bin" 2>/dev/null | grep -qx '255 0 0'; }
# Input that comes while Wine is still taking the new window in can be lost on a busy machine:
# the move is tried up to three times (a repeated End on a slider at 255 changes nothing).
for attempt in 1 2 3; do
    xdotool mousemove --window "$window" 400 118 click 1
    xdotool key End
    wait_for 10 red_on_the_strip && break
done
red_on_the_strip || fail "no red LED reached COM10 after three moves of the Red slider"
echo "smoke run: One for all wrote red to COM10"
if [[ -n $screenshot ]]; then
    import -window root "$screenshot"
    echo "smoke run: screenshot in $screenshot"
fi

# Nothing is saved before the session ends: the file still names only the page.
grep -q serialPort "$settings" && fail "settings were saved before the session ended"
# Windows ends the process once it has answered the end of the session (so does Wine), so the
# settings must be saved by the answer, not afterwards.
wine wineboot --end-session >>"$scratch/wine.log" 2>&1 || fail "wineboot --end-session failed"
wait_for 60 program_ended || fail "the program still runs 60 s after the end of the session"
wait "$program_pid" 2>/dev/null || true
program_pid=
python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); sys.exit(d["frmMain"]["activeTabIndex"] != 2 or d["serialPort"]["name"] != "COM10")' "$settings" ||
    fail "the settings beside the program were not saved at the end of the session: $(head -c 300 "$settings")"
echo "smoke run: the program saved its settings at the end of the session"
leds=$(python3 "$here/pty-line.py" decode "$scratch/line.bin") ||
    fail "COM10 received what is no WS2812 line: $(od -An -tx1 "$scratch/line.bin" | head -n 4)"
frames=$(echo "$leds" | paste -d, - - - - - - - -)
[[ $(echo "$frames" | tail -n 2) == "$(printf '255 0 0,%.0s' {1..7})255 0 0
$(printf '0 0 0,%.0s' {1..7})0 0 0" ]] ||
    fail "the last two frames on COM10 are not eight red LEDs, then eight black ones: $frames"
echo "smoke run: COM10 received $(echo "$frames" | wc -l) whole frames, eight red LEDs, then the close sequence's eight black ones"
