#!/usr/bin/env bash
# Sourced by the build scripts: Ninja as the generator and ccache as the compiler launcher when
# they are installed. The cache lives outside the clone (CCACHE_DIR, by default a shared folder
# under /var/cache when it can be written, else the user's cache), so a fresh clone on the same
# machine starts warm.
#   cmake -S . -B build "${pixtrel_cmake_args[@]}" ...
pixtrel_cmake_args=()
if command -v ninja >/dev/null; then
    pixtrel_cmake_args+=(-G Ninja)
fi
if command -v ccache >/dev/null; then
    if [[ -z "${CCACHE_DIR:-}" ]]; then
        if mkdir -p /var/cache/pixtrel-ccache 2>/dev/null && [[ -w /var/cache/pixtrel-ccache ]]; then
            export CCACHE_DIR=/var/cache/pixtrel-ccache
        else
            export CCACHE_DIR="${XDG_CACHE_HOME:-$HOME/.cache}/pixtrel-ccache"
        fi
    fi
    # Four trees (plain, two sanitizers, fuzz) of a few hundred objects each.
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
    # Paths inside the clone are hashed relative to it, so another clone of the same sources,
    # wherever it lies, finds the same entries.
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(pwd)}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
    # The test suites share precompiled headers, which ccache caches only with these.
    export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
    pixtrel_cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Configures a build tree with the settings above; a tree made earlier by another generator is
# reset first, because CMake refuses to switch generators in place.
#   pixtrel_configure BUILD_DIR [cmake arguments...]
pixtrel_configure() {
    local dir=$1
    shift
    local cache=$dir/CMakeCache.txt wanted=
    [[ " ${pixtrel_cmake_args[*]} " == *" -G Ninja "* ]] && wanted=Ninja
    if [[ -f $cache ]]; then
        local had
        had=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")
        if [[ -n $wanted && $had != "$wanted" ]]; then
            rm -rf "$cache" "$dir/CMakeFiles"
        fi
    fi
    cmake -S "$(pwd)" -B "$dir" "${pixtrel_cmake_args[@]}" "$@" >/dev/null
}
