#!/usr/bin/env bash
# Checks a built Debian package the way a desktop would meet it: unpacked into a scratch root,
# its menu entry and AppStream file pass the validators, every file they name is there, the
# man page covers every option, and the installed program answers --version.
# Usage: scripts/check-package.sh PACKAGE.deb
set -euo pipefail

package=$(realpath "$1")
app_id=io.github.pixtrel.Pixtrel
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() {
    echo "package check: $*" >&2
    exit 1
}

dpkg-deb -x "$package" "$root"

depends=$(dpkg-deb -f "$package" Depends)
for library in libqt6widgets6 libqt6gui6 libjsoncpp libpulse0; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -qx './postinst' || fail "no postinst"
dpkg-deb --info "$package" postinst | grep -q 'dialout' || fail "postinst says nothing of dialout"
# Users' settings live in their home folders; the package owns nothing outside /usr and has
# no removal scripts that could reach for them.
outside=$(dpkg-deb -c "$package" | awk '{print $6}' | grep -v '^\./usr/' | grep -vx '\./' || true)
[[ -z "$outside" ]] || fail "files outside /usr: $outside"
for script in prerm postrm; do
    ! dpkg-deb --ctrl-tarfile "$package" | tar -t | grep -qx "./$script" || fail "has a $script"
done

share=$root/usr/share
desktop=$share/applications/$app_id.desktop
metainfo=$share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop"
appstreamcli validate --no-net "$metainfo"

# What the entry and the AppStream file name must be in the package.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x "$root/usr/bin/$exec_name" ]] || fail "Exec=$exec_name is not in /usr/bin"
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 22 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/$icon_name.png
    [[ -f "$png" ]] || fail "no ${size}x${size} icon"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "$png: $(file -b "$png")"
done
[[ -f "$share/icons/hicolor/scalable/apps/$icon_name.svg" ]] || fail "no scalable icon"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the AppStream file does not launch $app_id.desktop"
grep -q "<binary>$exec_name</binary>" "$metainfo" || fail "the AppStream file lacks the binary"

version=$("$root/usr/bin/pixtrel" --version)
[[ "$version" == "Pixtrel "* ]] || fail "installed --version printed: $version"
echo "installed program: $version"

man_text=$(MANWIDTH=100 man --warnings -E UTF-8 -l "$share/man/man1/pixtrel.1.gz" 2>&1)
[[ "$man_text" != *"warning"* ]] || fail "man page warnings: $man_text"
for option in $("$root/usr/bin/pixtrel" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option" <<<"$man_text" || fail "the man page lacks $option"
done
echo "package check passed: $(basename "$package")"
