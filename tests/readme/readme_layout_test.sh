#!/usr/bin/env bash
# The README's layout table against the tree: every folder under src/ and tools/ that builds something (it has a
# CMakeLists.txt) has a row, every folder a row names exists, and no row still says "(next)".
# usage: readme_layout_test.sh SOURCE-FOLDER
set -euo pipefail
root=$1

# The rows between "## Layout" and the next heading: | `folder` | what it holds |
table=$(awk '/^## / { layout = ($0 == "## Layout") } layout && /^\| `/' "$root/README.md")
if [ -z "$table" ]; then
    echo "FAIL: README.md has no layout table under \"## Layout\""
    exit 1
fi
rows=$(sed -E 's/^\| `([^`]*)`.*/\1/; s|/$||' <<<"$table")

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
while read -r folder; do
    [ -d "$root/$folder" ] || fail "the layout table names $folder, which does not exist"
done <<<"$rows"
while read -r folder; do
    grep -qx "$folder" <<<"$rows" || fail "the layout table has no row for $folder"
done < <(cd "$root" && find src tools -name CMakeLists.txt -printf '%h\n' | sort)
while read -r row; do
    fail "a row of the layout table still says (next): $row"
done < <(grep -F '(next)' <<<"$table" || true)

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "the layout table names the $(wc -l <<<"$rows") folders of the tree"
