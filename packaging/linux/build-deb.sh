#!/usr/bin/env bash
# Builds the agent's Debian package from a built agent and prints the package's path:
#
#   packaging/linux/build-deb.sh <tarnview executable> <version> <out dir>
#
# A release passes the linux-release executable. The unit is packaging/linux/tarnview.service,
# the same file `tarnview install` writes. Environment:
#   TARNVIEW_DEB_MAINTAINER   the Maintainer field (default: Brindlework <tarnview@brindlework.com>)
#   TARNVIEW_DEB_COMPRESSION  dpkg-deb's compressor, optionally with a level: xz (default), gzip,
#                             gzip:1, ...
#   TARNVIEW_TEST_PACKAGE     1 packages an agent that trusts the repository's test key (tests
#                             only); without it such an agent is refused
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <tarnview executable> <version> <out dir>" >&2
  exit 2
fi
exe=$1 version=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
maintainer=${TARNVIEW_DEB_MAINTAINER:-Brindlework <tarnview@brindlework.com>}
compression=${TARNVIEW_DEB_COMPRESSION:-xz}
compressor=(-Z"${compression%%:*}")
[[ $compression == *:* ]] && compressor+=(-z"${compression#*:}")

if [ ! -f "$exe" ] || [ ! -x "$exe" ]; then
  echo "build-deb: $exe is not an executable file" >&2
  exit 1
fi
if ! [[ $version =~ ^[0-9][A-Za-z0-9.+~-]*$ ]]; then
  echo "build-deb: $version is not a package version" >&2
  exit 1
fi
source "$here/../refuse_test_key.sh"
refuse_test_key "$exe" build-deb
arch=$(dpkg --print-architecture)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
doc=$root/usr/share/doc/tarnview

man=$root/usr/share/man/man8

install -d -m 0755 "$root/DEBIAN" "$root/opt/tarnview" "$root/lib/systemd/system" "$doc" "$man"
install -m 0755 "$exe" "$root/opt/tarnview/tarnview"
install -m 0644 "$here/tarnview.service" "$root/lib/systemd/system/tarnview.service"
install -m 0644 "$here/README" "$here/policy.json.example" "$here/copyright" "$doc/"
"$here/make-manpage.sh" "$exe" "$version" | gzip -9n > "$man/tarnview.8.gz"
chmod 0644 "$man/tarnview.8.gz"
for script in postinst prerm postrm; do
  install -m 0755 "$here/debian/$script" "$root/DEBIAN/$script"
done

# One entry for this version; its date follows SOURCE_DATE_EPOCH, so a release can rebuild the
# same package byte for byte.
date=$(date -u -R -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}")
printf 'tarnview (%s) stable; urgency=medium\n\n  * Tarn View agent %s.\n\n -- %s  %s\n' \
  "$version" "$version" "$maintainer" "$date" | gzip -9n > "$doc/changelog.gz"
chmod 0644 "$doc/changelog.gz"

# The shared libraries the agent links, as package dependencies. dpkg-shlibdeps reads a source
# tree's control file, so it runs in a stand-in one.
mkdir "$work/debian"
printf 'Source: tarnview\n\nPackage: tarnview\nArchitecture: any\n' > "$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O "$root/opt/tarnview/tarnview" 2>"$work/shlibdeps.err" |
  sed -n 's/^shlibs:Depends=//p') || {
  cat "$work/shlibdeps.err" >&2
  exit 1
}
# libcurl is opened at the first request rather than linked, so dpkg-shlibdeps cannot see it;
# 7.85 is the first with CURLOPT_PROTOCOLS_STR.
depends="$depends, libcurl4 (>= 7.85.0)"

cat > "$root/DEBIAN/control" <<CONTROL
Package: tarnview
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Section: admin
Priority: optional
Description: Tarn View agent: reports local LLM software to the IT console
 Finds large language model software installed or running on the machine
 (model runtimes and servers, local inference APIs, desktop AI applications,
 model files, Python and npm packages, container images) and reports it to
 the organisation's IT console. Metadata only: never file contents or
 prompts. Runs as the systemd service tarnview.
CONTROL

mkdir -p "$out"
deb=$out/tarnview_${version}_$arch.deb
dpkg-deb --build --root-owner-group "${compressor[@]}" "$root" "$deb" >/dev/null
echo "$deb"
