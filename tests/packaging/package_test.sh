#!/usr/bin/env bash
# The Debian package as a user gets it: CPack builds it from this build, dpkg unpacks it into a temporary root, and
# there the desktop entry and the AppStream metainfo pass their validators, the manual pages render without
# warnings, the package names its Qt dependencies, and the installed command-line tools run.
set -euo pipefail
build=$1
version=$2
id=$3
cpack=$4

for tool in desktop-file-validate appstreamcli dpkg-deb dpkg-shlibdeps groff; do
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

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
for dependency in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    [[ ",$depends," =~ [,\ ]$dependency[\ ,\(] ]] || fail "the package does not depend on $dependency"
done

root=$work/root
dpkg -x "$package" "$root"
usr=$root/usr
expected=(
    bin/duzozar bin/duzozar-cli bin/duzozar-sim
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
    share/man/man1/duzozar-cli.1.gz share/man/man1/duzozar-sim.1.gz)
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

cli_version=$("$usr/bin/duzozar-cli" --version) || fail "the installed duzozar-cli --version failed"
echo "duzozar-cli --version: $cli_version"
[[ "$cli_version" == *"$version"* ]] || fail "duzozar-cli --version does not name version $version"
"$usr/bin/duzozar-sim" --help >/dev/null || fail "the installed duzozar-sim --help failed"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package $(basename "$package") is complete and valid"
