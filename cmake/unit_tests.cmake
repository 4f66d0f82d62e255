# The test program's cases as CTest tests that `ctest -j` runs side by side.
#
# Quick cases run in shards: a process of the sanitized Linux program spends about half a second
# starting and ending, more than most quick cases take, and five hundred of them would cost more
# than all the cases together. The cases that run the built agent, kill writers or soak are each
# a CTest test of their own, labelled e2e; those that take ten seconds or more, or that show a
# real timing by waiting it out, are labelled slow as well.
include(GoogleTest)

set(tarnview_agent_cases "*EndToEnd*")
set(tarnview_in_process_cases "*Crash.*:*Soak.*")
set(tarnview_slow_cases "ConsoleFaultSoak.*:SecretsInOutputEndToEnd.*:\
RunEndToEnd.RefusedFirstReportKeepsTheAgentQuietUntilItsNextCycle:\
SetupEndToEnd.AnUnreachableConsoleIsToldWithTheAgentsLastError")
set(tarnview_timed_cases "CommandRunner*.StopsReading*")

# On Linux cases share no fixed port, path or key: each makes its own scratch directories,
# mount namespace and loopback ports. Under Wine they share the build's prefix, where fake tools
# take the fixed places of real ones (Docker's client, nvidia-smi, tasklist): the quick cases
# that plant them run in one shard, and every test whose agent would run them waits its turn.
if(WIN32)
  set(tarnview_unit_shards 1)
  set(tarnview_platform_labels wine)
  set(TARNVIEW_TOOL_PATHS_LOCK windows_tool_paths)
else()
  set(tarnview_unit_shards 2)
  set(tarnview_platform_labels)
  set(TARNVIEW_TOOL_PATHS_LOCK)
endif()
set(tarnview_case_labels_file ${CMAKE_CURRENT_BINARY_DIR}/test_case_labels.cmake)
file(WRITE ${tarnview_case_labels_file} "")

# One CTest test per case that FILTER selects, with LABELS, holding LOCK when one is given; COST
# orders the start when CTest has no times of its own yet, longest first. The discovery passes
# each property as one word, so the list of labels is set once CTest knows the discovered names.
function(tarnview_discover_cases list)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILTER;COST;LOCK" "LABELS")
  set(properties ENVIRONMENT "TARNVIEW_EXE=$<TARGET_FILE:tarnview>" COST ${arg_COST})
  if(arg_LOCK)
    list(APPEND properties RESOURCE_LOCK ${arg_LOCK})
  endif()
  gtest_discover_tests(tarnview_tests TEST_FILTER "${arg_FILTER}" TEST_LIST ${list}
    DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
  set(labels ${arg_LABELS} ${tarnview_platform_labels})
  file(APPEND ${tarnview_case_labels_file}
    "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES LABELS \"${labels}\")\nendif()\n")
endfunction()

math(EXPR tarnview_last_shard "${tarnview_unit_shards} - 1")
foreach(shard RANGE ${tarnview_last_shard})
  add_test(NAME unit_${shard} COMMAND tarnview_tests
    "--gtest_filter=-${tarnview_agent_cases}:${tarnview_in_process_cases}:${tarnview_timed_cases}")
  set_tests_properties(unit_${shard} PROPERTIES
    ENVIRONMENT "TARNVIEW_EXE=$<TARGET_FILE:tarnview>;GTEST_TOTAL_SHARDS=${tarnview_unit_shards};GTEST_SHARD_INDEX=${shard}"
    LABELS "unit;${tarnview_platform_labels}" COST 50)
  if(TARNVIEW_TOOL_PATHS_LOCK)
    set_tests_properties(unit_${shard} PROPERTIES RESOURCE_LOCK ${TARNVIEW_TOOL_PATHS_LOCK})
  endif()
endforeach()
tarnview_discover_cases(tarnview_timed_tests FILTER "${tarnview_timed_cases}" COST 20
  LABELS unit slow)
tarnview_discover_cases(tarnview_agent_tests FILTER "${tarnview_agent_cases}-${tarnview_slow_cases}"
  COST 10 LOCK "${TARNVIEW_TOOL_PATHS_LOCK}" LABELS e2e)
tarnview_discover_cases(tarnview_in_process_tests
  FILTER "${tarnview_in_process_cases}-${tarnview_slow_cases}" COST 20 LABELS e2e)
tarnview_discover_cases(tarnview_slow_tests FILTER "${tarnview_slow_cases}" COST 100
  LOCK "${TARNVIEW_TOOL_PATHS_LOCK}" LABELS e2e slow)
# After the discovered cases, whose names it reads.
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${tarnview_case_labels_file})
