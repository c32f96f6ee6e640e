# shellcheck shell=bash
# Sourced by the scripts in this folder: the build tree with the bench programs, configured and
# brought up to date on first use, so each script runs with one command.
#   bench_build_targets TARGET...   builds the targets; sets bench_build to the tree
# PIXTREL_BENCH_BUILD=DIR chooses the tree (default build-bench beside the sources).

bench_build_targets() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    bench_build=${PIXTREL_BENCH_BUILD:-$root/build-bench}
    command -v cmake >/dev/null || die "cmake is not installed: run scripts/install-deps.sh"
    if [[ ! -f $bench_build/CMakeCache.txt ]]; then
        echo "Configuring $bench_build with -DPIXTREL_BENCH=ON" >&2
        (
            cd "$root"
            # shellcheck source=/dev/null
            source scripts/build-env.sh
            pixtrel_configure "$bench_build" -DPIXTREL_BENCH=ON -DPIXTREL_TESTS=OFF \
                -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
        ) >"${TMPDIR:-/tmp}/pixtrel-bench-configure.log" 2>&1 ||
            die "configuring $bench_build failed; see ${TMPDIR:-/tmp}/pixtrel-bench-configure.log"
    fi
    grep -q '^PIXTREL_BENCH:BOOL=ON' "$bench_build/CMakeCache.txt" ||
        die "$bench_build is not configured with -DPIXTREL_BENCH=ON"
    local log=${TMPDIR:-/tmp}/pixtrel-bench-build.log
    cmake --build "$bench_build" -j"$(nproc)" --target "$@" >"$log" 2>&1 ||
        die "building $* in $bench_build failed; see $log"
}
