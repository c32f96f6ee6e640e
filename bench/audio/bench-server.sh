# shellcheck shell=bash
# Sourced by the scripts in this folder: the private sound server they measure against.
#   bench_server_choose   reads PIXTREL_BENCH_SERVER (pulseaudio or pipewire, default
#                         pulseaudio) and PIXTREL_BENCH_SHM (yes or no, default yes); sets
#                         server, server_script (starts and stops it) and server_note (its
#                         set-up, for the report's header)

# The variables it sets are read by the script that sources this file.
# shellcheck disable=SC2034
bench_server_choose() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    server=${PIXTREL_BENCH_SERVER:-pulseaudio}
    case $server in
    pulseaudio) server_script=$root/scripts/pulse-test-server.sh ;;
    pipewire) server_script=$root/scripts/pipewire-test-server.sh ;;
    *) die "PIXTREL_BENCH_SERVER must be pulseaudio or pipewire" ;;
    esac
    # A desktop's PulseAudio hands audio to its clients through shared memory.
    export PIXTREL_PULSE_SHM=${PIXTREL_BENCH_SHM:-yes}
    [[ $PIXTREL_PULSE_SHM == yes || $PIXTREL_PULSE_SHM == no ]] ||
        die "PIXTREL_BENCH_SHM must be yes or no"
    server_note=""
    if [[ $server == pulseaudio ]]; then server_note="; shared memory: $PIXTREL_PULSE_SHM"; fi
}
