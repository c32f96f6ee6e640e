#!/usr/bin/env bash
# Installs the Windows cross toolchain and Wine from apt, and cross-builds the Windows
# dependencies (jsoncpp from Debian's source package libjsoncpp, GoogleTest from
# /usr/src/googletest) as static libraries into a cache folder outside the clone. The libraries
# are built again only when they are missing or when this recipe (this script or the toolchain
# file) has changed. A failing step leaves its log in the cache's work/ folder.
#   bash scripts/windows/build-deps.sh            installs and builds what is missing
#   bash scripts/windows/build-deps.sh --prefix   prints the folder the libraries are in
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
source "$here/common.sh"

PIXTREL_WINDOWS_CACHE=$(windows_cache_folder)
prefix=$PIXTREL_WINDOWS_CACHE/prefix
stamp=$PIXTREL_WINDOWS_CACHE/recipe.sha256

if [[ "${1:-}" == --prefix ]]; then
    echo "$prefix"
    exit 0
fi

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

# Wine's own fonts stand in for the Windows ones the program's windows ask for.
packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine fonts-wine cmake make dpkg-dev
    googletest)
missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

recipe=$(recipe_hash "${BASH_SOURCE[0]}" "$here/common.sh" "$toolchain")
if [[ -f $stamp && $(cat "$stamp") == "$recipe" && -d $prefix ]]; then
    exit 0
fi

echo "Building the Windows dependencies into $PIXTREL_WINDOWS_CACHE"
rm -rf "$prefix" "$PIXTREL_WINDOWS_CACHE/work"
work=$PIXTREL_WINDOWS_CACHE/work
mkdir -p "$work" "$prefix"
jobs=${PIXTREL_WINDOWS_JOBS:-2}

cross_build() {
    local name=$1 source=$2
    shift 2
    cmake -S "$source" -B "$work/build-$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        "$@" >"$work/$name.log"
    cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log"
    cmake --install "$work/build-$name" >>"$work/$name.log"
}

# jsoncpp from its Debian source package.
debian_source "$work" libjsoncpp
jsoncpp_source=$(find "$work" -maxdepth 1 -type d -name 'libjsoncpp-*' | head -n1)
cross_build jsoncpp "$jsoncpp_source" -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
    -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
    -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_EXAMPLE=OFF
cross_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

rm -rf "$work"
echo "$recipe" >"$stamp"
