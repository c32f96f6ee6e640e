#!/usr/bin/env bash
# Builds the Debian package: <build folder>/pixtrel_<version>_<arch>.deb, and prints its path
# (the only output on stdout; the build talks on stderr).
# Without an argument it makes a release build in build-package/; with one it packages that
# existing build folder (the test run packages the tree it tested).
# Install the package with: sudo apt install ./build-package/pixtrel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

exec 3>&1 1>&2
build_dir=${1:-}
if [[ -z "$build_dir" ]]; then
    bash scripts/install-deps.sh build
    source scripts/build-env.sh
    build_dir=build-package
    pixtrel_configure "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPIXTREL_TESTS=OFF \
        -DPIXTREL_WERROR=OFF
fi
cmake --build "$build_dir" -j"$(nproc)" --target pixtrel pixtrel_icons pixtrel_man_page
rm -f "$build_dir"/pixtrel_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
ls "$build_dir"/pixtrel_*.deb >&3
