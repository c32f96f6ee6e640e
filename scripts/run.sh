#!/usr/bin/env bash
# Installs what is missing, builds Pixtrel and starts it. Without a display (no DISPLAY or
# WAYLAND_DISPLAY) the program runs on Qt's offscreen platform, which is handy over ssh; stop it
# with Ctrl+C, which saves the settings like "Exit" does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/build-env.sh
pixtrel_configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target pixtrel

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: starting on the offscreen platform."
    export QT_QPA_PLATFORM=offscreen
fi
exec build/src/app/pixtrel "$@"
