#!/usr/bin/env bash
# Cross-builds the widget-free core and its test suites for Windows in build-windows/ and runs
# them under Wine through CTest. Installs the toolchain and builds the Windows dependencies
# first when they are missing.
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
cd build-windows
ctest --output-on-failure "$@"
