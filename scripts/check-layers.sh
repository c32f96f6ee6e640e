#!/usr/bin/env bash
# Checks that every include in src/ names its subsystem ("ledout/Ws2812.h") and reaches only
# the subsystem's own folder or a layer below it. Platform folders ("audio/linux/",
# "audio/windows/") may be included only from inside a platform folder of the same platform.
# Prints each offending line and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/../src"

# What each folder may include besides itself, lowest layer first.
declare -A allowed=(
    [common]=""
    [log]="common"
    [settings]="common"
    [ledout]="common log"
    [audio]="common log"
    [visualisation]="common"
    [modes]="common"
    [shell]="common log ledout audio"
    [pages]="common log settings ledout audio visualisation modes shell"
    [app]="common log settings ledout audio visualisation modes shell pages"
)

failures=0
report() {
    echo "$1: $2" >&2
    failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
    folder=${file%%/*}
    [[ -v "allowed[$folder]" ]] || { report "$file" "folder '$folder' has no layer"; continue; }
    platform=""
    [[ $file == */linux/* ]] && platform=linux
    [[ $file == */windows/* ]] && platform=windows
    while IFS= read -r line; do
        target=${line#*\"}
        target=${target%\"*}
        if [[ $target != */* ]]; then
            report "$file" "unqualified include \"$target\""
            continue
        fi
        top=${target%%/*}
        for target_platform in linux windows; do
            if [[ $target == */$target_platform/* && $platform != "$target_platform" ]]; then
                if [[ -z $platform ]]; then
                    report "$file" "portable code includes the platform file \"$target\""
                else
                    report "$file" "$platform code includes the $target_platform file \"$target\""
                fi
            fi
        done
        [[ $top == "$folder" ]] && continue
        if [[ " ${allowed[$folder]} " != *" $top "* ]]; then
            report "$file" "'$folder' may not include from '$top' (\"$target\")"
        fi
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -printf '%P\0')

if ((failures > 0)); then
    echo "check-layers: $failures include(s) break the layering" >&2
    exit 1
fi
echo "check-layers: every include looks down"
