#!/usr/bin/env bash
# Installs what is missing to build and run Pixtrel, builds it in build-run/ (without the tests,
# which need more packages) and starts it. Without a display (no DISPLAY or WAYLAND_DISPLAY) the
# program runs on Qt's offscreen platform, which is handy over ssh; stop it with Ctrl+C, which
# saves the settings like "Exit" does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build run
source scripts/build-env.sh
pixtrel_configure build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXTREL_TESTS=OFF
cmake --build build-run -j"$(nproc)" --target pixtrel

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "No display found: starting on the offscreen platform."
    export QT_QPA_PLATFORM=offscreen
fi
exec build-run/src/app/pixtrel "$@"
