#!/usr/bin/env bash
# Cross-builds the widget-free core and its test suites for Windows in build-windows/ and runs
# them under Wine through CTest. Installs the toolchain and builds the Windows dependencies
# first when they are missing, and starts a private PulseAudio server for the audio tests.
# Each test program is one CTest test unless PIXTREL_TEST_EACH_CASE=ON: a process under Wine
# costs a few tenths of a second, so case by case the run takes minutes instead of seconds.
#   bash scripts/windows/test-core.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/windows/build-deps.sh
deps=$(bash scripts/windows/build-deps.sh --prefix)

source scripts/build-env.sh
pixtrel_configure build-windows \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64-x86_64.cmake" \
    -DPIXTREL_WINDOWS_DEPS="$deps" \
    -DPIXTREL_CORE_ONLY=ON \
    -DPIXTREL_TEST_EACH_CASE="${PIXTREL_TEST_EACH_CASE:-OFF}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    -DPIXTREL_WERROR=ON
cmake --build build-windows -j"${PIXTREL_JOBS:-1}"

# The sound tests' PulseAudio server (Wine's sound driver talks to it): a private one for this
# run, with the input the Wine tests record, so that their loads and unloads touch no other
# test's server. Without one they skip, or fail under PIXTREL_REQUIRE_PULSE=1.
root=$(pwd)
pulse_started=
trap '[[ -z $pulse_started ]] || bash "$root/scripts/pulse-test-server.sh" stop "$pulse_started"' EXIT
unset PULSE_SERVER PULSE_COOKIE PIXTREL_PULSE_DIR PIXTREL_PULSE_SOURCE_FIFO
if pulse_exports=$(bash scripts/pulse-test-server.sh start); then
    eval "$pulse_exports"
    pulse_started=$PIXTREL_PULSE_DIR
    bash scripts/windows/wine-pulse-input.sh load
fi
cd build-windows
ctest --output-on-failure "$@"
