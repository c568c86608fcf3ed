#!/usr/bin/env bash
# The Windows launcher: built with the mingw-w64 cross compiler, the 32-bit deliverable is
# a GUI program needing only system libraries, with its version block; the 64-bit build
# runs under wine in a prefix of the test's own: a normal start, a start from the root of
# a drive, and a missing target, which shows "Application Error" and exits with 1.
# Usage: launcher.sh path/to/hx (only the cross compiler and wine are used)
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
for tool in i686-w64-mingw32-g++ x86_64-w64-mingw32-g++ i686-w64-mingw32-windres wine \
  wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool (scripts/install-deps.sh --test installs it)"; exit 0; }
done
source "$root/tests/shell/lib/xserver.sh"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

"$root/launcher/build.sh" "$dir/bin" --x86-64 || { echo "FAILED: the launcher does not build"; exit 1; }
x86_64-w64-mingw32-g++ -O2 -Wall -Wextra -Werror -mwindows -static -s \
  "$root/tests/shell/launchtarget.cpp" -o "$dir/bin/tw.exe" || { echo "FAILED: tw.exe"; exit 1; }

# The deliverable: 32-bit, a GUI program, system libraries only, version 0.4.0.0 of
# "start.exe".
exe=$dir/bin/start.exe
i686-w64-mingw32-objdump -f "$exe" | grep -q "file format pei-i386" || fail "not a 32-bit program"
i686-w64-mingw32-objdump -p "$exe" | grep -q "Subsystem.*(Windows GUI)" || fail "not a GUI program"
dlls=$(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/.*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
[ "$dlls" = "KERNEL32.DLL MSVCRT.DLL USER32.DLL " ] || fail "libraries: $dlls"
/usr/bin/python3 - "$exe" <<'PY' || fail "version block"
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(struct.pack('<I', 0xFEEF04BD))
assert at >= 0, 'no VS_FIXEDFILEINFO'
ms, ls = struct.unpack('<II', data[at + 8:at + 16])
assert (ms, ls) == (0x00000004, 0), 'file version %x %x' % (ms, ls)
def utf16(s):
    return s.encode('utf-16-le')
for key, value in (('FileVersion', '0.4.0.0'), ('OriginalFilename', 'start.exe')):
    k = data.find(utf16(key) + b'\0\0')
    assert k >= 0, key
    v = data.find(utf16(value) + b'\0\0', k)
    assert 0 < v - k < 64, value
PY

# A prefix of the test's own, made once for the runs below; no menus or browser engines.
export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
trap 'wineserver -k >/dev/null 2>&1; cleanup' EXIT
# The display comes first: wine's desktop, which shows the message box, starts with the
# prefix.
startxserver
wineboot -i >/dev/null 2>&1 || { echo "FAILED: wineboot"; exit 1; }
c=$WINEPREFIX/drive_c

# start FOLDER DOSPATH: runs the launcher at DOSPATH (whose folder is FOLDER), which must
# exit with 0 while the program it started still runs; prints what the program saw.
start() {
  local folder=$1 path=$2
  mkdir -p "$folder/korvanel"
  cp "$dir/bin/start64.exe" "$folder/start.exe"
  cp "$dir/bin/tw.exe" "$folder/korvanel/tw.exe"
  # Wine sees the launcher at its path first: on a loaded machine the server and its
  # services, which map a drive letter made just before, can still be starting.
  await 120 wine cmd /c "if exist $path (exit 0) else (exit 1)" </dev/null >/dev/null 2>&1 \
    || fail "wine never saw $path"
  timeout 120 wine "$path" </dev/null >/dev/null 2>"$dir/wine.log"
  local code=$?
  [ $code -eq 0 ] || fail "$path exited with $code: $(head -c 2000 "$dir/wine.log")"
  await 60 test -s "$folder/korvanel/started.txt"
  [ -f "$folder/korvanel/done.txt" ] && fail "$path waited for the program"
  touch "$folder/korvanel/release.txt"
  await 60 test -f "$folder/korvanel/done.txt"
  [ -f "$folder/korvanel/done.txt" ] || fail "the program $path started did not end"
  tr -d '\r"' <"$folder/korvanel/started.txt"
}

# The command line (the target itself), the working folder, the program's own path.
got=$(start "$c/disc" 'C:\disc\start.exe')
want=$(printf '%s\n' 'C:\disc\korvanel\tw.exe' 'C:\disc\korvanel' 'C:\disc\korvanel\tw.exe')
[ "$got" = "$want" ] || fail "a normal start: $got"

# From a drive root: no doubled backslash.
mkdir -p "$dir/drive"
ln -s "$dir/drive" "$WINEPREFIX/dosdevices/r:"
got=$(start "$dir/drive" 'R:\start.exe')
want=$(printf '%s\n' 'R:\korvanel\tw.exe' 'R:\korvanel' 'R:\korvanel\tw.exe')
[ "$got" = "$want" ] || fail "a start from a drive root: $got"

# No target: one message box, exit code 1 once it is closed.
mkdir -p "$c/empty"
cp "$dir/bin/start64.exe" "$c/empty/start.exe"
(
  WINEDEBUG=-all,trace+win timeout 180 wine 'C:\empty\start.exe' </dev/null >/dev/null 2>"$dir/box.log"
  echo $? >"$dir/box.code"
) &
# The box takes the key once it shows, holds its message and has the focus.
box=$(timeout 120 xdotool search --sync --onlyvisible --name "^Application Error$" 2>/dev/null | head -1)
if [ -z "$box" ]; then
  fail "no Application Error box"
else
  await 60 grep -a -q 'set_window_text L"Exception' "$dir/box.log"
  timeout 60 xdotool windowfocus --sync "$box" 2>/dev/null
  xdotool key Return
fi
await 60 test -s "$dir/box.code"
[ "$(cat "$dir/box.code" 2>/dev/null)" = 1 ] || fail "a missing target exited with $(cat "$dir/box.code" 2>/dev/null)"
grep -a -q 'set_window_text L"Exception EWin32Error in module start.exe at [0-9A-F]*\.\\nWin32 Error.  Code: [0-9]*\.\\n' \
  "$dir/box.log" || fail "the message: $(grep -a 'set_window_text L"Exception' "$dir/box.log")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
exit 0
