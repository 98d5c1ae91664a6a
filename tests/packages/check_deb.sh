#!/usr/bin/env bash
# check_deb.sh DEB VERSION: the Debian package is voxlet-cli at VERSION for this machine, with the
# library dependencies that dpkg-shlibdeps finds; unpacked into a scratch root, its tool prints
# the version and rips, its manual page renders, and its documents are where Debian wants them.
set -euo pipefail
deb=$1 version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "debian package: $*"; status=1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = voxlet-cli ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Each check reads whole output, never `| grep -q`: grep leaving early can stop the writer with
# SIGPIPE, which pipefail takes for a failure.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for lib in libc6 libstdc++6 zlib1g libbz2-1.0; do
  grep -qxF "$lib" <<< "$depends" || fail "Depends lacks $lib: $(field Depends)"
done

dpkg-deb -x "$deb" "$root"
printed=$("$root/usr/bin/voxlet-cli" --version) || fail "voxlet-cli --version failed"
[ "$printed" = "voxlet-cli $version" ] || fail "voxlet-cli --version printed '$printed'"
[[ $(file "$root/usr/bin/voxlet-cli") == *", stripped"* ]] || fail "the tool is not stripped"
python3 "$(dirname "$0")/../../scripts/lib/make_demo_jar.py" "$root/2.jar"
(cd "$root" && usr/bin/voxlet-cli rip -q --signature -k all -o out 2.jar) || fail "the tool does not rip the demo archive"
pieces=$(cd "$root" && usr/bin/voxlet-cli list --signature -k all 2.jar | wc -l)
written=$(find "$root/out" -type f | wc -l)
[ "$pieces" -gt 0 ] && [ "$written" -eq "$pieces" ] || fail "the rip wrote $written files of $pieces pieces"

page=$root/usr/share/man/man1/voxlet-cli.1.gz
[ -f "$page" ] || fail "no manual page at usr/share/man/man1/voxlet-cli.1.gz"
shown=$(MANWIDTH=80 man --warnings -E ascii -l "$page" 2> "$root/man.err") || fail "man -l failed"
[ ! -s "$root/man.err" ] || fail "man -l warns: $(cat "$root/man.err")"
for text in "voxlet-cli - pull the sounds" "SUBCOMMANDS" "EXIT STATUS" "EXAMPLES" "voxlet-cli $version"; do
  grep -qF -- "$text" <<< "$shown" || fail "the manual page lacks '$text'"
done

for doc in copyright changelog.gz README.md; do
  [ -f "$root/usr/share/doc/voxlet-cli/$doc" ] || fail "no usr/share/doc/voxlet-cli/$doc"
done
changelog=$(zcat "$root/usr/share/doc/voxlet-cli/changelog.gz" || true)
[[ ${changelog%%$'\n'*} == *"voxlet-cli ($version)"* ]] ||
  fail "the changelog does not start with $version"
[ $status -ne 0 ] || echo "debian package: $deb is voxlet-cli $version and works"
exit $status
