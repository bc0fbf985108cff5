# cmake -DPROGRAM=<file> -DKEY=<decimal text> -P CheckNoTestKey.cmake
# Fails when the program file holds the key's text: the shipped program must not trust the tests'
# server key.
if(NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program at ${PROGRAM}")
endif()
string(LENGTH "${KEY}" key_length)
if(key_length LESS 64)
  message(FATAL_ERROR "no key to look for")
endif()
string(SUBSTRING "${KEY}" 0 64 key_start)
file(STRINGS "${PROGRAM}" found REGEX "${key_start}")
if(found)
  message(FATAL_ERROR "${PROGRAM} holds the tests' server key")
endif()
message(STATUS "${PROGRAM} does not hold the tests' server key")
