#!/bin/sh
# Renders every tab of the main window and the About box to docs/screenshots/*.png, on Qt's
# offscreen platform (no display needed), with the default settings.
#   scripts/screenshots.sh [build folder]     (default: build)
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$repo/build"}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac

cmake --build "$build" --target pixtrel_screenshots
tool="$build/src/app/pixtrel_screenshots"

# A private settings and state folder, so that neither the user's settings nor a left-over
# file change the pictures, and nothing is written into the user's home.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

# A private sound server playing pink noise, so that the audio pages show a live preview.
if command -v pulseaudio >/dev/null && command -v sox >/dev/null; then
    eval "$(bash "$repo/scripts/pulse-test-server.sh" start "$scratch/pulse")"
    sox -n -r 48000 -c 2 -b 16 "$scratch/noise.wav" synth 30 pinknoise vol 0.6
    paplay "$scratch/noise.wav" >/dev/null 2>&1 &
    player=$!
    trap 'kill $player 2>/dev/null; bash "$repo/scripts/pulse-test-server.sh" stop "$scratch/pulse" >/dev/null 2>&1; rm -rf "$scratch"' EXIT INT TERM
fi

QT_QPA_PLATFORM=offscreen \
XDG_CONFIG_HOME="$scratch/config" \
XDG_STATE_HOME="$scratch/state" \
XDG_RUNTIME_DIR="$scratch" \
    "$tool" "$repo/docs/screenshots"
