# Sourced by the package builds. An agent that trusts the repository's test rule-signing key,
# whose private half anyone can read, accepts rule packs signed by anyone: no customer may get
# one in a package. Only the package tests, which build from the test presets, say
# TARNVIEW_TEST_PACKAGE=1.
refuse_test_key() {
  local exe=$1 tool=$2 key
  key=$(tr -d '[:space:]' < "$(dirname "${BASH_SOURCE[0]}")/../tests/fixtures/rules-test-key.pub")
  [ "${TARNVIEW_TEST_PACKAGE:-}" = 1 ] && return 0
  # libsodium reads hexadecimal in either case, so a key written in capitals is the same key.
  if grep -qaiF "$key" "$exe"; then
    echo "$tool: $exe trusts the repository's test rule-signing key $key: package a release" \
      "build configured with your console's key (-DTARNVIEW_RULES_PUBKEY=...), or set" \
      "TARNVIEW_TEST_PACKAGE=1 for a package that only tests may use" >&2
    exit 1
  fi
}
