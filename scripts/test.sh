#!/usr/bin/env bash
# Installs what is missing, builds Pixtrel and runs every test: the plain build, its Debian
# package, the Windows build under Wine, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded audio and log tests under ThreadSanitizer, and a
# bounded fuzz run of the settings reader. Starts the services the tests need (a private
# PulseAudio server, a virtual X display) and stops them again. The build trees are those of
# CMakePresets.json.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash scripts/install-deps.sh run build test windows

# The compiler cache's folder, which the presets cannot choose.
source scripts/build-env.sh
services_dir=$(mktemp -d /tmp/pixtrel-services-XXXXXX)
fuzz_pid=

cleanup() {
    if [[ -n $fuzz_pid ]]; then kill -- "-$fuzz_pid" 2>/dev/null || true; fi
    bash scripts/xvfb-test-display.sh stop "$services_dir/display" >/dev/null 2>&1 || true
    bash scripts/pulse-test-server.sh stop "$services_dir/pulse" >/dev/null 2>&1 || true
    rm -rf "$services_dir"
}
trap cleanup EXIT

# One sound server and one display for the whole run: CTest's fixtures use these instead of
# starting their own (scripts/test-services.sh), and the Windows program's run needs the display.
start_services() {
    local exports
    exports=$(bash scripts/pulse-test-server.sh start "$services_dir/pulse")
    eval "$exports"
    exports=$(bash scripts/xvfb-test-display.sh start "$services_dir/display")
    eval "$exports"
    export PIXTREL_REQUIRE_PULSE=1 PIXTREL_REQUIRE_DISPLAY=1
}

# build_preset NAME: configures and builds the tree of that preset.
build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j"$jobs"
}

plain_build_and_tests() {
    echo "== plain build"
    build_preset plain
    # The fuzz run keeps one core busy for a fixed time: it runs beside the tests and the
    # sanitizer builds, and its result is checked at the end.
    echo "== fuzzing the settings reader (in the background, 60 s)"
    setsid bash scripts/fuzz-settings.sh 60 >"$services_dir/fuzz.log" 2>&1 &
    fuzz_pid=$!
    ctest --preset plain -j"$jobs"
}

# The same audio suites and the program's end-to-end runs once more against PipeWire with its
# PulseAudio server: each test process starts its own stack (scripts/pipewire-test-server.sh).
pipewire_audio_suites() {
    echo "== the audio suites and the program on PipeWire"
    local test
    for test in audio_tests audio_qt_tests visualisation_page_tests visualisation_program_tests; do
        PIXTREL_TEST_SOUND_SERVER=pipewire \
            "$(find build/tests -type f -name "$test" -perm -u+x | head -n 1)" --gtest_brief=1
    done
}

# The package of the tree just tested, unpacked into a scratch root and checked there.
debian_package() {
    echo "== the Debian package"
    bash scripts/check-package.sh "$(bash scripts/package.sh build)"
}

# The widget-free core cross-built for Windows with mingw-w64 and its suites run under Wine.
windows_core() {
    echo "== the widget-free core for Windows, under Wine"
    PIXTREL_JOBS="$jobs" bash scripts/windows/test-core.sh
}

# The program for Windows (Qt for Windows is built once into the cache, about 40 minutes the
# first time): pixtrel.exe and its zip, unpacked and run under Wine on the virtual display
# until the session's end closes it.
windows_program() {
    echo "== the program for Windows: its zip, run under Wine"
    local windows_zip
    windows_zip=$(PIXTREL_JOBS="$jobs" bash scripts/windows/build-program.sh)
    bash scripts/windows/smoke-run.sh "$windows_zip"
}

# The sanitizer trees build at -O1, where the sanitizers still see everything, and run each
# test executable as one process: a process per case costs more than the cases themselves.
thread_sanitizer() {
    echo "== ThreadSanitizer: the code that hands data between threads"
    build_preset tsan
    ctest --preset tsan
}

address_sanitizer() {
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
    build_preset asan
    ctest --preset asan -j"$jobs"
}

fuzz_result() {
    echo "== fuzzing the settings reader: result"
    local status=0
    wait "$fuzz_pid" || status=$?
    fuzz_pid=
    if [[ $status -ne 0 ]]; then
        cat "$services_dir/fuzz.log"
        exit 1
    fi
    tail -n 12 "$services_dir/fuzz.log"
}

start_services
plain_build_and_tests
pipewire_audio_suites
debian_package
windows_core
windows_program
thread_sanitizer
address_sanitizer
fuzz_result
