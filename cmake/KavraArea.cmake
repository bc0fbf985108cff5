# kavra_area(<name> [DEPS <targets>...])
# Builds every .cpp below the area's folder into the static library kavra_<name>,
# so adding a file needs no edit here.
function(kavra_area name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    # An area without code yet still gives its dependants a library to link.
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(kavra_${name} STATIC ${sources})
  target_include_directories(kavra_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(kavra_${name} PUBLIC ${A_DEPS})
  target_compile_definitions(kavra_${name} PUBLIC KAVRA_VERSION="${KAVRA_VERSION}")
  kavra_no_warnings(kavra_${name})
endfunction()

# kavra_no_warnings(<target>)
# The test build (the one CI runs) fails on any compiler warning in the program's own code.
function(kavra_no_warnings target)
  if(KAVRA_TESTS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kavra_test_area(<area> [DEPS <targets>...])
# <area> may be a nested folder (app/frame); its program names use "_" for "/".
# tests/<area>/*_test.cpp form the unit-test program test_<area> (label unit);
# tests/<area>/*_gltest.cpp form gltest_<area>, which needs a GL context (label gpu);
# tests/<area>/*_e2etest.cpp form e2etest_<area>, which drives whole programs (label e2e).
function(kavra_test_area area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  foreach(kind test gltest e2etest)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*_${kind}.cpp)
    if(NOT sources)
      continue()
    endif()
    if(kind STREQUAL "test")
      set(label unit)
    elseif(kind STREQUAL "gltest")
      set(label gpu)
    else()
      set(label e2e)
    endif()
    string(REPLACE "/" "_" area_name ${area})
    set(exe ${kind}_${area_name})
    add_executable(${exe} ${sources})
    target_link_libraries(${exe} PRIVATE kavra_test_support ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    kavra_test_optimization(${exe})
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${label}
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endfunction()

# kavra_test_optimization(<target>)
# The tests' own code does little work at run time, and under the sanitizers -Og compiles it about a
# fifth cheaper than -O1 (the program's libraries keep the build type's level).
function(kavra_test_optimization target)
  if(KAVRA_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()
