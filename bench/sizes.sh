#!/usr/bin/env bash
# Prints the size of the shipped executables beside everyday tools of this machine: each tool
# alone and with the shared libraries it loads that are not the C library's own.
#   bench/sizes.sh [linux-release build dir] [windows-release build dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
linux_dir=${1:-$here/build/linux-release}
windows_dir=${2:-$here/build/windows-release}

mib() { awk -v b="$1" 'BEGIN { printf "%6.2f MiB", b / 1048576 }'; }
bytes() { stat -L -c %s "$1"; }

# The file and every library it loads, but the C library, the loader and the vDSO.
with_libraries() {
  local total
  total=$(bytes "$1")
  while read -r lib; do
    total=$((total + $(bytes "$lib")))
  done < <(ldd "$1" | awk '$3 ~ /^\// && $1 !~ /^(libc|libm|ld-linux)/ { print $3 }')
  echo "$total"
}

row() {  # name, path
  if [ ! -e "$2" ]; then
    printf '%-36s (not built: %s)\n' "$1" "$2"
    return
  fi
  local alone all
  alone=$(bytes "$2")
  if file -L "$2" | grep -q ELF; then all=$(with_libraries "$2"); else all=$alone; fi
  printf '%-36s %s   with its libraries %s\n' "$1" "$(mib "$alone")" "$(mib "$all")"
}

goal() {  # name, path, limit in MiB
  [ -e "$2" ] || return 0
  local size
  size=$(bytes "$2")
  if [ "$size" -le $(($3 * 1048576)) ]; then
    echo "$1: $(mib "$size") is under $3 MiB"
  else
    echo "$1: $(mib "$size") is over $3 MiB"
  fi
}

row "tarnview (linux-release, stripped)" "$linux_dir/tarnview"
row "tarnview.exe (windows-release)" "$windows_dir/tarnview.exe"
row "/usr/bin/curl" /usr/bin/curl
row "/usr/bin/ps" /usr/bin/ps
row "/usr/bin/ss" /usr/bin/ss
row "/usr/bin/find" /usr/bin/find
row "/usr/bin/ssh" /usr/bin/ssh
echo
goal "linux-release" "$linux_dir/tarnview" 2
goal "windows-release" "$windows_dir/tarnview.exe" 4
if [ -e "$linux_dir/tarnview" ]; then
  echo "linux-release loads: $(ldd "$linux_dir/tarnview" | awk '$3 ~ /^\// { print $1 }' | tr '\n' ' ')"
fi
