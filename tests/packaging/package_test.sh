#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it from this build, lintian finds no error or warning (when it is
# installed), dpkg unpacks it into a temporary root, and there the desktop entry and the AppStream metainfo pass their
# validators, the manual pages render without warnings, the copyright and the changelog are Debian's, the package
# names its Qt dependencies and no placeholder, and the installed programs give their version and help without a
# display.
set -euo pipefail
build=$1
version=$2
id=$3
cpack=$4

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps dpkg-parsechangelog groff; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack did not build the package"
    exit 1
fi
package=$(find "$work/package" -maxdepth 1 -name "duzozar_${version}_*.deb")
[ -f "$package" ] || { ls "$work/package"; echo "FAIL: no duzozar_${version}_*.deb"; exit 1; }

if command -v lintian >/dev/null; then
    lintian --fail-on error,warning --tag-display-limit 0 "$package" || fail "lintian finds errors or warnings"
else
    echo "lintian is not installed (scripts/install-deps.sh installs it): its checks are left out"
fi

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for dependency in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    [[ ",$depends," =~ [,\ ]$dependency[\ ,\(] ]] || fail "the package does not depend on $dependency"
done
# A CMake list written into the description shows as ";" between its parts.
description=$(dpkg-deb -f "$package" Description)
[[ "$description" != *";"* ]] || fail "the description holds a \";\": $description"
# Addresses of the documentation domains are placeholders nobody reads.
dpkg-deb -f "$package" | grep -Ei '[@./]example([.]|$|[>/ ])' && fail "the control file names a placeholder address"

root=$work/root
dpkg -x "$package" "$root"
usr=$root/usr
expected=(
    bin/duzozar bin/duzozar-cli bin/duzozar-sim
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
    share/man/man1/duzozar.1.gz share/man/man1/duzozar-cli.1.gz share/man/man1/duzozar-sim.1.gz
    share/doc/duzozar/copyright share/doc/duzozar/changelog.gz)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for file in "${expected[@]}"; do
    [ -s "$usr/$file" ] || fail "the package lacks /usr/$file"
done
for program in duzozar duzozar-cli duzozar-sim; do
    [ -x "$usr/bin/$program" ] || fail "/usr/bin/$program is not executable"
done

desktop-file-validate "$usr/share/applications/$id.desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no release entry for version $version"

for page in "$usr"/share/man/man1/*.1.gz; do
    warnings=$(gzip -dc "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done

doc=$usr/share/doc/duzozar
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "the copyright file is not in Debian's machine-readable format"
grep -qx 'License: GPL-3.0-or-later' "$doc/copyright" || fail "the copyright file states no GPL-3.0-or-later licence"
if changelog_version=$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version 2>&1); then
    [ "$changelog_version" = "$version" ] ||
        fail "the changelog's latest entry is for version $changelog_version, not $version"
else
    fail "dpkg-parsechangelog cannot read the changelog: $changelog_version"
fi

# Without any display: no X or Wayland display, and Qt left to pick its platform plugin, as in a plain ssh session.
without_display() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$@" 2>&1
}
for program in duzozar duzozar-cli duzozar-sim; do
    output=$(without_display "$usr/bin/$program" --version) || fail "the installed $program --version failed: $output"
    echo "$program --version: $output"
    [ "$output" = "$program $version" ] || fail "$program --version does not say \"$program $version\""
    output=$(without_display "$usr/bin/$program" --help) || fail "the installed $program --help failed: $output"
    grep -Eq "^Usage: ([^ ]*/)?$program( |\$)" <<<"$output" || fail "$program --help shows no usage line"
done

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package $(basename "$package") is complete and valid"
