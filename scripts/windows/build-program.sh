#!/usr/bin/env bash
# Cross-builds the program for Windows: a single static pixtrel.exe, and the zip a Windows user
# downloads (pixtrel.exe and data/windows/README.txt), in build-windows-app/. Installs the
# toolchain and builds Qt and the other libraries for Windows first when they are missing
# (scripts/windows/build-qt.sh, about 40 minutes the first time).
#   bash scripts/windows/build-program.sh      prints the zip's path when done
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/windows/build-qt.sh >&2
deps=$(bash scripts/windows/build-deps.sh --prefix)
qt=$(bash scripts/windows/build-qt.sh --prefix)

source scripts/build-env.sh
pixtrel_configure build-windows-app \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/mingw-w64-x86_64.cmake" \
    -DPIXTREL_WINDOWS_DEPS="$deps;$qt" -DQT_HOST_PATH=/usr \
    -DPIXTREL_TESTS=OFF -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DPIXTREL_WERROR=ON >&2
cmake --build build-windows-app -j"${PIXTREL_JOBS:-2}" --target pixtrel_zip >&2
ls "$(pwd)"/build-windows-app/pixtrel-*-windows-x64.zip
