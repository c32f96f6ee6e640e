#!/usr/bin/env bash
# Runs the Windows serial port tests under Wine against pseudo-terminals held by pty-host.
# Wine knows a serial port from its HKLM\Software\Wine\Ports values (port name = Unix path)
# and, when it starts, links dosdevices\comN to that path and lists the port under
# HKLM\HARDWARE\DEVICEMAP\SERIALCOMM. The values point at links in a folder beside the prefix,
# which pty-host points at a fresh pseudo-terminal's slave on every run. The prefix is the
# tests' own: the ports must be known before its Wine starts.
#   run-port-tests.sh PTY_HOST WINE_PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail

host=$1
prefix=$2
shift 2
wine_run=$(cd "$(dirname "$0")/../../../scripts/windows" && pwd)/wine-run.sh
links=$prefix-ports
ports=(COM7 COM12)

mkdir -p "$links"
if [[ ! -f $prefix/pixtrel-ports ]]; then
    for port in "${ports[@]}"; do
        bash "$wine_run" "$prefix" reg add 'HKLM\Software\Wine\Ports' /v "$port" \
            /d "$links/${port,,}" /f >/dev/null 2>&1
    done
    # Wine reads the values when it starts: the next start must be a new one.
    WINEPREFIX=$prefix wineserver -w
    touch "$prefix/pixtrel-ports"
fi
# A pulled-out adapter hangs up the terminal Wine's server holds, which makes the server print
# all its objects: it is started here with its messages thrown away. It waits a few seconds
# for the tests' Wine to connect (an error just means one runs already).
WINEPREFIX=$prefix wineserver -p5 >/dev/null 2>&1 || true
exec "$host" "$links" "${ports[@],,}" -- bash "$wine_run" "$prefix" "$@"
