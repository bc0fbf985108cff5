# Included by ctest (through a test program's TEST_INCLUDE_FILES entry) with PROGRAM, LIST_FILE,
# LABEL and ENVIRONMENT set: writes LIST_FILE with one test per test suite of PROGRAM, unless it is
# newer than the program and this script, and includes it.
#
# A test process of the sanitizer build spends far more time starting than most unit tests take,
# so the tests of a suite share one process. A failing test is still named in the output.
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
  string(REPLACE "\n" ";" listing "${listing}")
  foreach(line IN LISTS listing)
    # Suite lines start in the first column and end their name with a dot; a typed suite's line
    # goes on with a comment ("Suite/0.  # TypeParam = int").
    if(NOT line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    set(name "${program_name}/${suite}")
    string(APPEND lines
           "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${program_dir}]==]"
           " LABELS [==[${LABEL}]==] ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  endforeach()
  file(WRITE "${LIST_FILE}" "${lines}")
endif()
include("${LIST_FILE}")
