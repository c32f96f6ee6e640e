#!/usr/bin/env bash
# Installs what is missing, builds Pixtrel and runs every test: the plain build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded audio and log tests under
# ThreadSanitizer, and a bounded fuzz run of the settings reader. Starts the services the tests
# need (a private PulseAudio server, a virtual X display) and stops them again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash scripts/install-deps.sh

services_dir=$(mktemp -d /tmp/pixtrel-services-XXXXXX)
cleanup() {
    [[ -f "$services_dir/xvfb.pid" ]] && kill "$(cat "$services_dir/xvfb.pid")" 2>/dev/null || true
    bash scripts/pulse-test-server.sh stop "$services_dir/pulse" >/dev/null 2>&1 || true
    rm -rf "$services_dir"
}
trap cleanup EXIT

# A private sound server with a null sink and a feedable source; the audio tests require it.
eval "$(bash scripts/pulse-test-server.sh start "$services_dir/pulse")"
export PIXTREL_REQUIRE_PULSE=1

# A virtual display for the tests that need a real X server; it picks a free display number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$services_dir/display" \
    >"$services_dir/xvfb.log" 2>&1 &
echo $! >"$services_dir/xvfb.pid"
for _ in $(seq 100); do
    [[ -s "$services_dir/display" ]] && break
    sleep 0.1
done
[[ -s "$services_dir/display" ]] || { cat "$services_dir/xvfb.log"; exit 1; }
export PIXTREL_TEST_DISPLAY=":$(head -n 1 "$services_dir/display")" PIXTREL_REQUIRE_DISPLAY=1

build_and_test() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXTREL_WERROR=ON "$@" >/dev/null
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 300)
}

echo "== plain build"
build_and_test build

echo "== fuzzing the settings reader"
bash scripts/fuzz-settings.sh 60

echo "== ThreadSanitizer: the code that hands data between threads"
cmake -S "$root" -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIXTREL_WERROR=ON \
    -DPIXTREL_TSAN=ON >/dev/null
tsan_tests=(log_tests logwindow_tests audio_tests)
cmake --build build-tsan -j"$jobs" --target "${tsan_tests[@]}"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
for test in "${tsan_tests[@]}"; do
    binary=$(find build-tsan/tests -type f -name "$test" -perm -u+x | head -n 1)
    "$binary" --gtest_brief=1
done

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
build_and_test build-asan -DPIXTREL_SANITIZE=ON
