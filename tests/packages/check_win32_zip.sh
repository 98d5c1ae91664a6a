#!/usr/bin/env bash
# check_win32_zip.sh ZIP VERSION PROBE: the Windows zip holds the program, the tool, README.txt and
# LICENSE.txt (with Windows line ends) and nothing else; unpacked, both executables carry VERSION
# in their properties and import system DLLs only, the tool prints the version and rips under
# Wine (also into a catalogue), and the program's window opens (PROBE is window_probe.exe; run
# this on a display).
set -euo pipefail
zip=$1 version=$2 probe=$3
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
status=0
fail() { echo "windows zip: $*"; status=1; }

names=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
[ "$names" = "LICENSE.txt README.txt Voxlet.exe voxlet-cli.exe " ] || fail "it holds: $names"
unzip -q "$zip" -d "$dir"
for text in README.txt LICENSE.txt; do
  [ -s "$dir/$text" ] || { fail "$text is empty"; continue; }
  ! grep -q $'[^\r]$' "$dir/$text" && [ "$(tail -c 2 "$dir/$text" | od -An -c | tr -d ' ')" = '\r\n' ] ||
    fail "$text has lines that do not end in CR LF"
done
cmp -s <(tr -d '\r' < "$dir/LICENSE.txt") "$top/LICENSE" || fail "LICENSE.txt is not the licence"
grep -qF "Voxlet $version" "$dir/README.txt" || fail "README.txt does not name version $version"

for exe in Voxlet.exe voxlet-cli.exe; do
  bash "$top/tests/app/check_imports.sh" i686-w64-mingw32-objdump "$dir/$exe" > /dev/null || fail "$exe imports a DLL that Windows does not ship"
done
python3 "$top/tests/app/check_version_info.py" wrestool "$version" "$top/scripts/wine-run" "$dir/voxlet-cli.exe" \
  "$dir/Voxlet.exe" "$dir/voxlet-cli.exe" > "$dir/version.log" || { cat "$dir/version.log"; fail "version resources"; }

python3 "$top/scripts/lib/make_demo_jar.py" "$dir/2.jar"
(cd "$dir" && "$top/scripts/wine-run" voxlet-cli.exe rip -q --signature -k all -o out 2.jar) > /dev/null || fail "voxlet-cli.exe does not rip"
[ "$(find "$dir/out" -type f | wc -l)" -gt 0 ] || fail "voxlet-cli.exe wrote nothing"
# Its SQLite is linked in: a catalogue run records the pieces it wrote.
(cd "$dir" && "$top/scripts/wine-run" voxlet-cli.exe rip -q -o catalogued --catalogue games.db 2.jar) > /dev/null ||
  fail "voxlet-cli.exe does not rip with a catalogue"
[ "$(sqlite3 "$dir/games.db" 'SELECT COUNT(*) FROM pieces' 2>/dev/null)" = "$(find "$dir/catalogued" -type f | wc -l)" ] ||
  fail "voxlet-cli.exe's catalogue does not hold the pieces it wrote"
"$top/scripts/wine-run" "$probe" "$dir/Voxlet.exe" || fail "Voxlet.exe: its window does not open and close"
[ $status -ne 0 ] || echo "windows zip: $zip holds Voxlet $version and runs"
exit $status
