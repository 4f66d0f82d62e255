# The public half of the console's rule-signing key. Without one the build compiles in an empty,
# unusable key and trusts no downloaded rule pack.
set(TARNVIEW_RULES_PUBKEY "" CACHE STRING "Ed25519 rule-signing public key, 64 hex characters")
option(TARNVIEW_RELEASE "A build to ship: stripped, and never trusting the test rule-signing key" OFF)

string(LENGTH "${TARNVIEW_RULES_PUBKEY}" TARNVIEW_RULES_PUBKEY_LENGTH)
if(TARNVIEW_RULES_PUBKEY_LENGTH GREATER 0 AND NOT (TARNVIEW_RULES_PUBKEY_LENGTH EQUAL 64
    AND TARNVIEW_RULES_PUBKEY MATCHES "^[0-9a-fA-F]+$"))
  message(FATAL_ERROR "TARNVIEW_RULES_PUBKEY must be 64 hexadecimal characters, got \"${TARNVIEW_RULES_PUBKEY}\"")
endif()

# The test key's private half is committed beside it, so anyone could sign a pack for it.
file(READ ${CMAKE_SOURCE_DIR}/tests/fixtures/rules-test-key.pub test_key)
string(STRIP "${test_key}" test_key)
string(TOLOWER "${test_key}" test_key)
string(TOLOWER "${TARNVIEW_RULES_PUBKEY}" given_key)
if(given_key STREQUAL test_key)
  set(TARNVIEW_RULES_KEY_IS_TEST 1)
else()
  set(TARNVIEW_RULES_KEY_IS_TEST 0)
endif()

if(TARNVIEW_RELEASE)
  if(TARNVIEW_RULES_KEY_IS_TEST)
    message(FATAL_ERROR "TARNVIEW_RULES_PUBKEY is the test key of tests/fixtures/rules-test-key.pub, "
      "whose private half is in the repository: a release build takes the console's own "
      "rule-signing public key, -DTARNVIEW_RULES_PUBKEY=<64 hex characters>")
  endif()
  if(TARNVIEW_RULES_PUBKEY_LENGTH EQUAL 0)
    message(WARNING "No TARNVIEW_RULES_PUBKEY given: this build trusts no downloaded rule pack "
      "and always uses its built-in one")
  endif()
  add_link_options(-s)
endif()
