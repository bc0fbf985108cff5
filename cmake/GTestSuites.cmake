# Included by ctest (through a test program's TEST_INCLUDE_FILES entry) with PROGRAM, LIST_FILE,
# LABEL, ENVIRONMENT, GROUP_TESTS and COST set: writes LIST_FILE with one test per group of test
# suites of PROGRAM, unless it is newer than the program and this script, and includes it.
#
# A test process of the sanitizer build spends far more time starting than most unit tests take,
# so the tests of a suite share one process, and so do neighbouring suites until their group holds
# GROUP_TESTS tests (a suite is never split; 1 keeps one process per suite). A failing test is
# still named in the output, and a group's name gives its first and last suite.
if(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${PROGRAM}"
   OR NOT "${LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  get_filename_component(program_name "${PROGRAM}" NAME)
  get_filename_component(program_dir "${PROGRAM}" DIRECTORY)
  execute_process(
    COMMAND "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${program_dir}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE listed
    TIMEOUT 60)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${listed}):\n${listing}")
  endif()
  set(lines "")
  set(group_first "")
  set(group_last "")
  set(group_filter "")
  set(group_tests 0)
  # Closes the group being filled: one test that runs its suites in one process.
  macro(kavra_close_group)
    if(NOT group_first STREQUAL "")
      if(group_first STREQUAL group_last)
        set(name "${program_name}/${group_first}")
      else()
        set(name "${program_name}/${group_first}..${group_last}")
      endif()
      string(APPEND lines
             "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${group_filter}]==])\n"
             "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${program_dir}]==]"
             " LABELS [==[${LABEL}]==] ENVIRONMENT [==[${ENVIRONMENT}]==] COST ${COST})\n")
    endif()
    set(group_first "")
    set(group_filter "")
    set(group_tests 0)
  endmacro()
  string(REPLACE "\n" ";" listing "${listing}")
  set(suite "")
  foreach(line IN LISTS listing)
    # Suite lines start in the first column and end their name with a dot; a typed suite's line
    # goes on with a comment ("Suite/0.  # TypeParam = int"). Test lines are indented.
    if(line MATCHES "^  [^ ]")
      if(NOT suite STREQUAL "")
        math(EXPR group_tests "${group_tests} + 1")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      set(suite "")
      continue()
    endif()
    # The group is full once its suites hold enough tests; this suite then starts the next one.
    if(NOT group_first STREQUAL "" AND NOT group_tests LESS GROUP_TESTS)
      kavra_close_group()
    endif()
    if(group_first STREQUAL "")
      set(group_first "${suite}")
      set(group_filter "${suite}.*")
    else()
      string(APPEND group_filter ":${suite}.*")
    endif()
    set(group_last "${suite}")
  endforeach()
  kavra_close_group()
  file(WRITE "${LIST_FILE}" "${lines}")
endif()
include("${LIST_FILE}")
