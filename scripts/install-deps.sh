#!/usr/bin/env bash
# Installs the Debian packages of the named groups that are missing; without a group, all of them.
#   bash scripts/install-deps.sh [run] [build] [test] [windows]
#     run      what the program needs to run
#     build    the compiler, CMake and the libraries' development files, to build the program
#              and its Debian package
#     test     what the test run needs besides: GoogleTest, the sound servers, a virtual display,
#              clang for the sanitizers and the fuzzer, the package validators, the formatter
#     windows  the cross-compiler and Wine for the Windows build and its runs under Wine
# An entry "a|b" is met by either package; when neither is installed, the first that the
# package lists know is installed.
set -euo pipefail

run_packages=(libqt6widgets6 libqt6network6 "libjsoncpp25|libjsoncpp26" libpulse0 qt6-qpa-plugins
    "pulseaudio|pipewire-pulse")
build_packages=(cmake g++ make pkg-config ninja-build ccache
    qt6-base-dev libjsoncpp-dev libpulse-dev librsvg2-bin dpkg-dev file)
test_packages=(googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    pulseaudio pulseaudio-utils sox pipewire pipewire-pulse wireplumber pipewire-bin
    xvfb xauth x11-utils xdotool python3
    desktop-file-utils appstream man-db)
# What scripts/windows/build-deps.sh and build-qt.sh install themselves as well (their blocks
# stay there: a change to those scripts rebuilds the cached Qt for Windows), and what the runs
# under Wine use: the sound server, and xdotool, xwininfo and python3 for the program's run;
# icoutils packs the program file's icon and lets the run check it.
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 wine fonts-wine
    cmake make ninja-build dpkg-dev googletest qt6-base-dev qt6-base-dev-tools
    pulseaudio pulseaudio-utils xdotool x11-utils python3 icoutils)

[[ $# -gt 0 ]] || set -- run build test windows
entries=()
for group in "$@"; do
    case $group in
    run) entries+=("${run_packages[@]}") ;;
    build) entries+=("${build_packages[@]}") ;;
    test) entries+=("${test_packages[@]}") ;;
    windows) entries+=("${windows_packages[@]}") ;;
    *)
        echo "usage: $0 [run] [build] [test] [windows]" >&2
        exit 2
        ;;
    esac
done

installed() {
    [[ $(dpkg-query -W -f='${Status}' "$1" 2>/dev/null || true) == "install ok installed" ]]
}

missing=()
for entry in "${entries[@]}"; do
    met=
    for package in ${entry//|/ }; do
        installed "$package" && met=1 && break
    done
    [[ -n $met || " ${missing[*]} " == *" $entry "* ]] || missing+=("$entry")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq

# Of the alternatives, the first one this release has.
to_install=()
for entry in "${missing[@]}"; do
    choice=${entry%%|*}
    for package in ${entry//|/ }; do
        candidate=$(apt-cache policy "$package" 2>/dev/null | sed -n 's/^ *Candidate: //p')
        if [[ -n $candidate && $candidate != "(none)" ]]; then
            choice=$package
            break
        fi
    done
    to_install+=("$choice")
done

echo "Installing: ${to_install[*]}"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${to_install[@]}"
