#!/usr/bin/env bash
# The inputs the Wine tests record, on the PulseAudio server PULSE_SERVER names (the private one
# of scripts/pulse-test-server.sh): copies of the test sink's monitor as sources of their own,
# so whatever is played into the sink reaches them. "pixtrel_wine_input" ("Pixtrel Wine Input")
# is recorded; "pixtrel_wine_spare" ("Pixtrel Wine Spare") is unplugged and plugged in again by
# a test, without disturbing the others. Wine's sound driver delivers nothing from the pipe
# source, which runs at its writer's pace rather than on the server's clock, and it lists only
# the sources that exist when a program starts: these are loaded before the tests run.
#   wine-pulse-input.sh load          loads those that are not there
#   wine-pulse-input.sh unload NAME   unloads the source NAME
set -euo pipefail

declare -A descriptions=([pixtrel_wine_input]="Pixtrel Wine Input"
    [pixtrel_wine_spare]="Pixtrel Wine Spare")

modules_of() {
    pactl list short modules | awk -v name="source_name=$1" '
        { for (i = 3; i <= NF; i++) if ($i == name) print $1 }'
}

case ${1:-} in
load)
    for name in "${!descriptions[@]}"; do
        [[ -z $(modules_of "$name") ]] || continue
        pactl load-module module-remap-source source_name="$name" \
            master=pixtrel_test_sink.monitor \
            "source_properties=\"device.description='${descriptions[$name]}'\"" >/dev/null
    done
    ;;
unload)
    [[ -n ${2:-} ]] || { echo "usage: $0 unload NAME" >&2; exit 1; }
    for module in $(modules_of "$2"); do
        pactl unload-module "$module"
    done
    ;;
*)
    echo "usage: $0 load | unload NAME" >&2
    exit 1
    ;;
esac
