#!/usr/bin/env bash
# Installs what is missing, builds Pixtrel and runs every test: the plain build, its Debian
# package, the Windows build under Wine, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded audio and log tests under ThreadSanitizer, and a
# bounded fuzz run of the settings reader. Starts the services the tests need (a private
# PulseAudio server, a virtual X display) and stops them again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash scripts/install-deps.sh

services_dir=$(mktemp -d /tmp/pixtrel-services-XXXXXX)
cleanup() {
    [[ -n "${fuzz_pid:-}" ]] && kill -- "-$fuzz_pid" 2>/dev/null || true
    [[ -f "$services_dir/xvfb.pid" ]] && kill "$(cat "$services_dir/xvfb.pid")" 2>/dev/null || true
    bash scripts/pulse-test-server.sh stop "$services_dir/pulse" >/dev/null 2>&1 || true
    rm -rf "$services_dir"
}
trap cleanup EXIT

# A private sound server with a null sink and a feedable source; the audio tests require it.
eval "$(bash scripts/pulse-test-server.sh start "$services_dir/pulse")"
export PIXTREL_REQUIRE_PULSE=1

# A virtual display for the tests that need a real X server; it picks a free display number.
# -noreset: by default the server resets whenever its last client leaves, and drops a client
# that connects during the reset, so a program started just as another ended could not open
# the display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$services_dir/display" \
    >"$services_dir/xvfb.log" 2>&1 &
echo $! >"$services_dir/xvfb.pid"
for _ in $(seq 100); do
    [[ -s "$services_dir/display" ]] && break
    sleep 0.1
done
[[ -s "$services_dir/display" ]] || { cat "$services_dir/xvfb.log"; exit 1; }
export PIXTREL_TEST_DISPLAY=":$(head -n 1 "$services_dir/display")" PIXTREL_REQUIRE_DISPLAY=1

source scripts/build-env.sh

# build_tree DIR "COMPILER FLAGS" [cmake arguments...]: configures and builds one tree.
build_tree() {
    local dir=$1 flags=$2
    shift 2
    pixtrel_configure "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags -DNDEBUG" -DPIXTREL_WERROR=ON "$@"
    cmake --build "$dir" -j"$jobs" ${targets:+--target $targets}
}

# Line tables are enough for the backtraces of a failing test; full debug info would double the
# compile time.
echo "== plain build"
build_tree build "-O2 -g1"

# The fuzz run keeps one core busy for a fixed time: it runs beside the tests and the sanitizer
# builds, and its result is checked at the end.
echo "== fuzzing the settings reader (in the background, 60 s)"
setsid bash scripts/fuzz-settings.sh 60 >"$services_dir/fuzz.log" 2>&1 &
fuzz_pid=$!

(cd build && ctest --output-on-failure -j"$jobs" --timeout 300)

# The same audio suites and the program's end-to-end runs once more against PipeWire with its
# PulseAudio server: each test process starts its own stack (scripts/pipewire-test-server.sh).
echo "== the audio suites and the program on PipeWire"
for test in audio_tests audio_qt_tests visualisation_page_tests visualisation_program_tests; do
    PIXTREL_TEST_SOUND_SERVER=pipewire \
        "$(find build/tests -type f -name "$test" -perm -u+x | head -n 1)" --gtest_brief=1
done

# The package of the tree just tested, unpacked into a scratch root and checked there.
echo "== the Debian package"
bash scripts/check-package.sh "$(bash scripts/package.sh build)"

# The widget-free core cross-built for Windows with mingw-w64 and its suites run under Wine.
echo "== the widget-free core for Windows, under Wine"
PIXTREL_JOBS="$jobs" bash scripts/windows/test-core.sh

# The program for Windows (Qt for Windows is built once into the cache, about 40 minutes the
# first time): pixtrel.exe and its zip, unpacked and run under Wine on the virtual display
# until the session's end closes it.
echo "== the program for Windows: its zip, run under Wine"
windows_zip=$(PIXTREL_JOBS="$jobs" bash scripts/windows/build-program.sh)
bash scripts/windows/smoke-run.sh "$windows_zip"

# The sanitizer trees build at -O1, where the sanitizers still see everything, and run each
# test executable as one process: a process per case costs more than the cases themselves.
echo "== ThreadSanitizer: the code that hands data between threads"
targets="log_tests logwindow_tests audio_tests ledout_tests" build_tree build-tsan "-O1 -g1" -DPIXTREL_TSAN=ON
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for test in log_tests logwindow_tests audio_tests ledout_tests; do
    "$(find build-tsan/tests -type f -name "$test" -perm -u+x | head -n 1)" --gtest_brief=1
done

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
build_tree build-asan "-O1 -g1" -DPIXTREL_SANITIZE=ON -DPIXTREL_TEST_EACH_CASE=OFF
(cd build-asan && ctest --output-on-failure -j"$jobs" --timeout 900)

echo "== fuzzing the settings reader: result"
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
fuzz_pid=
if [[ $fuzz_status -ne 0 ]]; then
    cat "$services_dir/fuzz.log"
    exit 1
fi
tail -n 12 "$services_dir/fuzz.log"
