#!/usr/bin/env bash
# Cross-builds Qt 6 for Windows (Core, Gui, Widgets, Network and Test; static) from Debian's
# source package of the same Qt that the Linux build uses, whose host tools (moc, rcc, uic) it
# takes from this machine. Installed into the cache folder (see common.sh) and built again
# only when it is missing or when this recipe (this script, common.sh or the toolchain file)
# has changed. It takes a while: about 40 minutes of two cores. A failing step leaves its log
# in the cache's qt6-work/ folder.
#   bash scripts/windows/build-qt.sh            builds Qt when needed
#   bash scripts/windows/build-qt.sh --prefix   prints the folder Qt is in
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
source "$here/common.sh"

cache=$(windows_cache_folder)
qt=$cache/qt6
stamp=$cache/qt6.recipe.sha256
if [[ "${1:-}" == --prefix ]]; then
    echo "$qt"
    exit 0
fi

# The toolchain, Wine and the other libraries first.
bash "$here/build-deps.sh"

recipe=$(recipe_hash "${BASH_SOURCE[0]}" "$here/common.sh" "$toolchain")
if [[ -f $stamp && $(cat "$stamp") == "$recipe" && -d $qt ]]; then
    exit 0
fi

# What Qt's own build needs.
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
missing=()
for package in ninja-build qt6-base-dev qt6-base-dev-tools; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

echo "Building Qt 6 for Windows into $qt (about 40 minutes)"
work=$cache/qt6-work
rm -rf "$qt" "$work"
mkdir -p "$work"
debian_source "$work" qt6-base
source_folder=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
# Qt 6.4's Windows platform plugin asks the OpenGL loader whether GL is software-rendered
# whenever its dynamic-GL switch is on, which it is by default, even in a build without OpenGL.
sed -i '/^static inline bool isSoftwareGl()$/,/^}$/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$source_folder/src/plugins/platforms/windows/qwindowswindow.cpp"
# Its DirectWrite font database is compiled only with Direct2D, which is left out; the plugin
# then uses the GDI font database, as Qt did by default before.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$source_folder/src/plugins/platforms/windows/qwindowsintegration.cpp"

# What the program does not use is left out: SQL, XML, D-Bus, OpenGL, printing, TLS, image
# formats but PNG, and the tablet events, whose Windows sources Debian's tarball leaves out.
# Windows draws text itself (DirectWrite), so FreeType is not needed either.
cmake -G Ninja -S "$source_folder" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPIXTREL_WINDOWS_DEPS="$(bash "$here/build-deps.sh" --prefix)" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(gcc -print-multiarch)/cmake" \
    -DCMAKE_INSTALL_PREFIX="$qt" -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF -DFEATURE_xml=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_opengl=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_vulkan=OFF -DFEATURE_jpeg=OFF -DFEATURE_imageformat_jpeg=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_schannel=OFF -DFEATURE_ssl=OFF \
    -DFEATURE_networklistmanager=OFF -DFEATURE_freetype=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_system_png=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF >"$work/configure.log" 2>&1
cmake --build "$work/build" -j"${PIXTREL_WINDOWS_JOBS:-2}" >"$work/build.log" 2>&1
cmake --install "$work/build" >"$work/install.log" 2>&1

rm -rf "$work"
echo "$recipe" >"$stamp"
