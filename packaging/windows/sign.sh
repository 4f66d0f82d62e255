#!/usr/bin/env bash
# Signs a Windows executable or installer package in place with Authenticode (osslsigncode):
#
#   TARNVIEW_SIGN_CERT=<certificate, PEM or DER> TARNVIEW_SIGN_KEY=<private key> \
#     packaging/windows/sign.sh <file>
#
# TARNVIEW_SIGN_PASSWORD_FILE names a file holding the key's password (never an argument, which
# any user could read in the process list); TARNVIEW_SIGN_TIMESTAMP_URL a time-stamping server,
# so that the signature outlives the certificate.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 <file to sign>" >&2
  exit 2
fi
file=$1
for setting in TARNVIEW_SIGN_CERT TARNVIEW_SIGN_KEY; do
  if [ ! -f "${!setting:-}" ]; then
    echo "sign: $setting must name a file, got \"${!setting:-}\"" >&2
    exit 1
  fi
done

options=(-certs "$TARNVIEW_SIGN_CERT" -key "$TARNVIEW_SIGN_KEY" -h sha256 -n "Tarn View Agent")
[ -n "${TARNVIEW_SIGN_PASSWORD_FILE:-}" ] && options+=(-readpass "$TARNVIEW_SIGN_PASSWORD_FILE")
[ -n "${TARNVIEW_SIGN_TIMESTAMP_URL:-}" ] && options+=(-ts "$TARNVIEW_SIGN_TIMESTAMP_URL")

signed=$(mktemp -u "$file.XXXXXX")
trap 'rm -f "$signed"' EXIT
if ! osslsigncode sign "${options[@]}" -in "$file" -out "$signed" >"$signed.log" 2>&1; then
  cat "$signed.log" >&2
  rm -f "$signed.log"
  echo "sign: could not sign $file" >&2
  exit 1
fi
rm -f "$signed.log"
chmod --reference="$file" "$signed"
mv "$signed" "$file"
