#!/usr/bin/env bash
# Builds the settings reader's fuzzer with clang and runs it for a bounded time.
#   scripts/fuzz-settings.sh [seconds]   (default 60)
# The run works on a copy of the seed corpus (fuzz/corpus/settings) kept in .fuzz-corpus/, so
# the inputs it discovers carry over to the next run without touching the seeds. A crash, a
# sanitizer report or a failed round-trip check fails the script; the input that caused it is
# saved in .fuzz-corpus/settings-crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
build_dir=${PIXTREL_FUZZ_BUILD_DIR:-$root/build-fuzz}

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [[ "$seconds" -eq 0 ]]; then
    echo "usage: $0 [seconds > 0]" >&2
    exit 2
fi

source "$root/scripts/build-env.sh"
CC=clang CXX=clang++ pixtrel_configure "$build_dir" -DPIXTREL_FUZZ=ON -DPIXTREL_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)" --target settings_fuzzer

corpus=$root/.fuzz-corpus/settings
crashes=$root/.fuzz-corpus/settings-crashes
mkdir -p "$corpus" "$crashes"
cp -n "$root"/fuzz/corpus/settings/* "$corpus"/

# -timeout: one input taking longer than this is a hang; -rss_limit_mb: a memory blow-up.
"$build_dir/fuzz/settings_fuzzer" "$corpus" \
    -dict="$root/fuzz/settings.dict" \
    -max_total_time="$seconds" \
    -timeout=10 \
    -rss_limit_mb=2048 \
    -max_len=65536 \
    -print_final_stats=1 \
    -artifact_prefix="$crashes/"
