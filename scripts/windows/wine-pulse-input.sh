#!/usr/bin/env bash
# The input the Wine tests record, on the PulseAudio server PULSE_SERVER names (the private one
# of scripts/pulse-test-server.sh): "pixtrel_wine_input", described "Pixtrel Wine Input", a
# copy of the test sink's monitor as a source of its own, so whatever is played into the sink
# reaches it. Wine's sound driver delivers nothing from the pipe source, which runs on its
# writer's pace rather than the server's clock, and it lists only the sources that exist when
# a program starts: this is loaded before the tests run.
#   wine-pulse-input.sh load     loads it unless it is there
#   wine-pulse-input.sh unload   unloads it
set -euo pipefail

readonly NAME=pixtrel_wine_input

loaded_modules() {
    pactl list short modules | awk -v name="source_name=$NAME" '
        { for (i = 3; i <= NF; i++) if ($i == name) print $1 }'
}

case ${1:-} in
load)
    if [[ -z $(loaded_modules) ]]; then
        pactl load-module module-remap-source source_name=$NAME \
            master=pixtrel_test_sink.monitor \
            "source_properties=\"device.description='Pixtrel Wine Input'\"" >/dev/null
    fi
    ;;
unload)
    for module in $(loaded_modules); do
        pactl unload-module "$module"
    done
    ;;
*)
    echo "usage: $0 load | unload" >&2
    exit 1
    ;;
esac
