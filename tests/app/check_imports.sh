#!/usr/bin/env bash
# check_imports.sh OBJDUMP EXE: the program is one 32-bit executable that needs nothing beside it,
# so every DLL it imports must be one that Windows itself ships.
set -euo pipefail
objdump=$1 exe=$2
# No `| grep -q` here: grep leaving at the first match can stop the writer with SIGPIPE, which
# pipefail reports as a failure whenever the writer has not finished by then.
declare -A system_dlls
for dll in advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll \
           shlwapi.dll user32.dll winmm.dll; do
  system_dlls[$dll]=1
done
[[ $("$objdump" -f "$exe") == *"file format pei-i386"* ]] || { echo "not a 32-bit Windows executable: $exe"; exit 1; }
dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
[ -n "$dlls" ] || { echo "no imports found in $exe"; exit 1; }
status=0
for dll in $dlls; do
  if [[ -v system_dlls[$dll] ]]; then
    echo "system: $dll"
  else
    echo "not a system DLL: $dll"; status=1
  fi
done
exit $status
