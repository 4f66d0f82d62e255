# Configures each release preset into a scratch directory with the test rule-signing key, in
# upper and lower case, and expects the configure to stop with the message that names the key.
# Run with cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -P release_refuses_test_key.cmake
file(READ ${SOURCE_DIR}/tests/fixtures/rules-test-key.pub test_key)
string(STRIP "${test_key}" test_key)
string(TOUPPER "${test_key}" upper_test_key)

foreach(preset IN ITEMS linux-release windows-release)
  foreach(key IN ITEMS ${test_key} ${upper_test_key})
    file(REMOVE_RECURSE ${SCRATCH_DIR}/${preset})
    execute_process(
      COMMAND ${CMAKE_COMMAND} --preset ${preset} -B ${SCRATCH_DIR}/${preset}
        -DTARNVIEW_RULES_PUBKEY=${key}
      WORKING_DIRECTORY ${SOURCE_DIR}
      RESULT_VARIABLE result
      OUTPUT_VARIABLE output
      ERROR_VARIABLE output)
    if(result EQUAL 0)
      message(FATAL_ERROR "preset ${preset} configured with the test key ${key}")
    endif()
    if(NOT output MATCHES "TARNVIEW_RULES_PUBKEY is the test key")
      message(FATAL_ERROR "preset ${preset} failed without naming the test key:\n${output}")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${SCRATCH_DIR})
