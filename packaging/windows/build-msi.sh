#!/usr/bin/env bash
# Builds the agent's Windows Installer package from a built tarnview.exe and prints its path:
#
#   packaging/windows/build-msi.sh <tarnview.exe> <version> <out dir>
#
# A release passes the windows-release executable. An agent that trusts the repository's test
# rule-signing key is refused unless TARNVIEW_TEST_PACKAGE=1 (the package tests). With
# TARNVIEW_SIGN_CERT and TARNVIEW_SIGN_KEY the agent and the package are signed (sign.sh).
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 <tarnview.exe> <version> <out dir>" >&2
  exit 2
fi
exe=$1 version=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$exe" ]; then
  echo "build-msi: $exe is not a file" >&2
  exit 1
fi
# Windows Installer versions: major.minor.build, each a number.
if ! [[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "build-msi: $version is not a version of the form 1.2.3" >&2
  exit 1
fi
source "$here/../refuse_test_key.sh"
refuse_test_key "$exe" build-msi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# wixl finds the package's files beside the directory it runs in.
cp "$exe" "$work/tarnview.exe"
# With a code-signing certificate (TARNVIEW_SIGN_CERT and TARNVIEW_SIGN_KEY, see sign.sh) the
# packaged agent and the package are both signed.
signing=${TARNVIEW_SIGN_CERT:+yes}
[ -n "$signing" ] && "$here/sign.sh" "$work/tarnview.exe"
msi=$work/tarnview-$version.msi
(cd "$work" && wixl --arch x64 --define Version="$version" --output "$msi" "$here/tarnview.wxs")

# wixl has no HideTarget: the installer must not log the command line that carries the token,
# nor the options as they are put together, so the bit (0x2000) is set here.
hide_target=8192
for action in AddTokenOption AddServerOption AddGroupOption InstallService; do
  type=$(msiinfo export "$msi" CustomAction | tr -d '\r' | awk -F'\t' -v a="$action" '$1 == a { print $2 }')
  if [ -z "$type" ]; then
    echo "build-msi: no custom action $action in the package" >&2
    exit 1
  fi
  msibuild "$msi" -q "UPDATE \`CustomAction\` SET \`Type\` = $((type | hide_target)) WHERE \`Action\` = '$action'"
done

# wixl takes Execute="rollback" for an immediate action: the rollback action is made one here
# (in the script, 0x400, and rollback only, 0x100), or it would run at every installation.
type=$(msiinfo export "$msi" CustomAction | tr -d '\r' | awk -F'\t' '$1 == "RollbackInstallService" { print $2 }')
if [ -z "$type" ]; then
  echo "build-msi: no custom action RollbackInstallService in the package" >&2
  exit 1
fi
msibuild "$msi" -q "UPDATE \`CustomAction\` SET \`Type\` = $((type | 0x400 | 0x100)) WHERE \`Action\` = 'RollbackInstallService'"

# wixl leaves the File table's version empty; with it Windows Installer's file-versioning rules
# can tell an older tarnview.exe from a newer one. It is the version of the file's own resource.
msibuild "$msi" -q "UPDATE \`File\` SET \`Version\` = '$version.0', \`Language\` = '1033' WHERE \`File\` = 'TarnviewExe'"

# wixl has no Secure attribute either: the public properties join SecureCustomProperties, so
# that a managed install passes them to the elevated part of the installation.
secure=$(msiinfo export "$msi" Property | tr -d '\r' | awk -F'\t' '$1 == "SecureCustomProperties" { print $2 }')
if [ -z "$secure" ]; then
  echo "build-msi: the package has no SecureCustomProperties to add to" >&2
  exit 1
fi
msibuild "$msi" -q "UPDATE \`Property\` SET \`Value\` = '$secure;TOKEN;SERVER;GROUP;PURGE' WHERE \`Property\` = 'SecureCustomProperties'"

[ -n "$signing" ] && "$here/sign.sh" "$msi"
mkdir -p "$out"
mv "$msi" "$out/"
echo "$out/tarnview-$version.msi"
