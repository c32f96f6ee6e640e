#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine, in a Wine prefix of its own that is created
# on first use. CTest runs every Windows test program through this.
#   bash scripts/windows/wine-run.sh PREFIX_FOLDER PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=-all
# Without this Wine writes menu entries and file associations into the user's home folder.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
# The programs run here need no display; none is to pop up on the developer's screen.
unset DISPLAY WAYLAND_DISPLAY

if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Tests run in parallel: one of them creates the prefix while the others wait.
    (
        flock 9
        if [[ ! -f $WINEPREFIX/system.reg ]]; then
            wine wineboot --init >/dev/null 2>&1
            wineserver --wait
        fi
    ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
