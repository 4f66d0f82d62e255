#!/usr/bin/env bash
# Installs what the build and the tests need, from Debian's archive only. Idempotent:
# a second run checks and returns in seconds.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  libsodium-dev libcurl4-openssl-dev nlohmann-json3-dev googletest libgtest-dev libgmock-dev
  g++-mingw-w64-x86-64-posix wine64
  python3 python3-nacl
  autoconf automake libtool dpkg-dev
  zlib1g-dev libz-mingw-w64-dev
  msitools wixl lintian osslsigncode openssl
  clang-16 libclang-rt-16-dev
)
sodium_prefix=/var/cache/tarnview/libsodium-mingw

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# libsodium for the Windows target: Debian's source package, cross-built once and cached.
if [ ! -f "$sodium_prefix/lib/libsodium.a" ]; then
  src_list=/etc/apt/sources.list.d/tarnview-deb-src.sources
  work_sources=$(mktemp)  
  if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    # The machine's own binary sources, as source entries: same mirror, suites and keys.
    {
      for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && sed 's/^Types:.*\bdeb\b.*/Types: deb-src/' "$f" && echo
      done
      { grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true; } |
        sed 's/^deb /deb-src /'
    } > "$work_sources"
    as_root cp "$work_sources" "$src_list"
    rm -f "$work_sources"
    as_root apt-get update -q
  fi
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  echo "setup: cross-building libsodium for Windows (about 90 s)"
  (
    cd "$work"
    apt-get source -q libsodium >/dev/null
    cd libsodium-*/
    [ -x configure ] || ./autogen.sh -s >/dev/null
    ./configure -q --host=x86_64-w64-mingw32 --enable-minimal --disable-shared \
      --prefix="$work/prefix" CC=x86_64-w64-mingw32-gcc-posix >/dev/null
    make -s -j"$(nproc)" >/dev/null 2>&1
    make -s install >/dev/null
  )
  as_root mkdir -p "$(dirname "$sodium_prefix")"
  as_root rm -rf "$sodium_prefix.new"
  as_root cp -r "$work/prefix" "$sodium_prefix.new"
  as_root mv "$sodium_prefix.new" "$sodium_prefix"
fi
echo "setup: ready"
