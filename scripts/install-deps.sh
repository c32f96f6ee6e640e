#!/usr/bin/env bash
# Installs the Debian packages Pixtrel needs to build, run and test, when any is missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config ninja-build ccache
    qt6-base-dev libjsoncpp-dev libpulse-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format
    pulseaudio pulseaudio-utils sox
    pipewire pipewire-pulse wireplumber pipewire-bin
    xvfb xauth x11-utils xdotool python3
    librsvg2-bin desktop-file-utils appstream dpkg-dev file man-db
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
