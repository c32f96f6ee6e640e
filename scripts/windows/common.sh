# Shared by the Windows build scripts (sourced, not run).

# The folder the Windows dependencies are cached in, outside any clone:
# $PIXTREL_WINDOWS_CACHE, else /var/cache/pixtrel-windows when it can be written, else the
# user's cache folder.
windows_cache_folder() {
    if [[ -n "${PIXTREL_WINDOWS_CACHE:-}" ]]; then
        echo "$PIXTREL_WINDOWS_CACHE"
    elif mkdir -p /var/cache/pixtrel-windows 2>/dev/null && [[ -w /var/cache/pixtrel-windows ]]; then
        echo /var/cache/pixtrel-windows
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/pixtrel-windows"
    fi
}

# The hash of the files a build step follows: the step runs again when any of them changes.
recipe_hash() {
    cat "$@" | sha256sum | cut -d' ' -f1
}

# Fetches and unpacks a Debian source package from the same mirrors apt installs binaries
# from. The source entries and their index live in the given work folder, so the system's apt
# setup stays untouched.
#   debian_source WORK_FOLDER PACKAGE     unpacks into WORK_FOLDER/PACKAGE-VERSION
debian_source() {
    local work=$1 package=$2
    local apt_dirs=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt-sources"
        -o Dir::State::Lists="$work/apt-lists" -o Dir::Cache="$work/apt-cache")
    mkdir -p "$work/apt-sources" "$work/apt-lists/partial" "$work/apt-cache/archives/partial"
    local signed_by=
    local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [[ -f $keyring ]] && signed_by="[signed-by=$keyring] "
    apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(CODENAME) $(COMPONENT)' |
        awk '$1 == "deb" { print $2, $3, $4 }' | sort -u |
        while read -r uri codename component; do
            echo "deb-src ${signed_by}$uri $codename $component"
        done >"$work/apt-sources/debian-sources.list"
    apt-get "${apt_dirs[@]}" update -qq >"$work/apt-source.log" 2>&1
    (cd "$work" && apt-get "${apt_dirs[@]}" source -qq "$package" >>apt-source.log 2>&1)
}
