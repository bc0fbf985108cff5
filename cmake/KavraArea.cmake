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
# The CI's test build (KAVRA_WERROR) fails on any compiler warning in the program's own code.
function(kavra_no_warnings target)
  if(KAVRA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kavra_test_area(<area> [DEPS <targets>...] [UNITY [UNITY_EXCLUDE <file names>...]])
# <area> may be a nested folder (app/frame); its program names use "_" for "/".
# UNITY: the area's programs compile in groups of files when KAVRA_UNITY is on (kavra_unity);
# UNITY_EXCLUDE names files of the area that compile on their own all the same.
# tests/<area>/*_test.cpp form the unit-test program test_<area> (label unit);
# tests/<area>/*_gltest.cpp form gltest_<area>, which needs a GL context (label gpu);
# tests/<area>/*_e2etest.cpp form e2etest_<area>, which drives whole programs (label e2e).
function(kavra_test_area area)
  cmake_parse_arguments(A "UNITY" "" "DEPS;UNITY_EXCLUDE" ${ARGN})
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
    if(A_UNITY)
      kavra_unity(${exe} EXCLUDE ${A_UNITY_EXCLUDE})
    endif()
    target_link_libraries(${exe} PRIVATE kavra_test_support ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    kavra_test_optimization(${exe})
    # Without measured costs (a fresh tree) ctest starts the costliest tests first: the whole-program
    # runs, then the GL suites, then the many short unit groups that fill the cores at the end.
    if(kind STREQUAL "e2etest")
      # Whole-program runs take seconds each: one test apiece keeps them spread over the cores.
      # Listing the tests starts a sanitizer program, which takes more than the default 5 s on a
      # busy machine.
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label}
                           ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" COST 100)
    elseif(kind STREQUAL "gltest")
      kavra_test_suites(${exe} LABEL ${label} ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" GROUP_TESTS 1 COST 10)
    else()
      kavra_test_suites(${exe} LABEL ${label} ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" GROUP_TESTS 32 COST 1)
    endif()
  endforeach()
endfunction()

# kavra_test_optimization(<target>)
# The tests' own code does little work at run time, and under the sanitizers -Og compiles it about a
# fifth cheaper than -O1 (the program's libraries keep the build type's level).
# The sanitizers watch the program's code, which the tests drive: the tests' own code (the test files,
# their fakes and drivers, the fuzz harnesses the tests replay) is compiled without their checks, which
# halves its cost, and still runs on the sanitizers' allocator, so a fault the program makes with
# memory a test handed it is still caught in the program's code.
function(kavra_test_optimization target)
  if(KAVRA_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Og -fno-sanitize=all)
  endif()
endfunction()

# kavra_test_suites(<program> LABEL <label> [ENVIRONMENT <var=value>] [GROUP_TESTS <n>] [COST <cost>])
# Adds one test per group of test suites of the GoogleTest program (a group holds at least n tests
# unless it is the program's last; 1: one test per suite), found when ctest starts
# (cmake/GTestSuites.cmake says why suites and not single tests).
function(kavra_test_suites program)
  cmake_parse_arguments(A "" "LABEL;ENVIRONMENT;GROUP_TESTS;COST" "" ${ARGN})
  if(NOT A_GROUP_TESTS)
    set(A_GROUP_TESTS 1)
  endif()
  if(NOT A_COST)
    set(A_COST 0)
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${program}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[$<TARGET_FILE:${program}>]==])
  set(PROGRAM [==[$<TARGET_FILE:${program}>]==])
  set(LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${program}_suites_${A_GROUP_TESTS}.cmake]==])
  set(LABEL [==[${A_LABEL}]==])
  set(ENVIRONMENT [==[${A_ENVIRONMENT}]==])
  set(GROUP_TESTS ${A_GROUP_TESTS})
  set(COST ${A_COST})
  include([==[${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake]==])
else()
  add_test(${program}_NOT_BUILT ${program}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# kavra_unity(<target> [BATCH <files>] [EXCLUDE <file names>...])
# With KAVRA_UNITY on, compiles the target's .cpp files in groups of BATCH files (default
# KAVRA_UNITY_BATCH), each group as one file that includes its members: the headers every file pulls
# in (the toolkit, the test framework, the logging library) are then read once a group. The groups'
# files name their members relative to the source root (found on the include path), so that a second
# checkout gets the same files and hits the compiler cache. Files of one group share a translation
# unit, so two files whose unnamed namespaces hold helpers of the same name cannot share a group:
# rename one helper or name one file in EXCLUDE (file names or paths ending the file's path, compiled
# on their own). Generated files and files with compile settings of their own always compile alone.
set(KAVRA_UNITY_BATCH 8 CACHE STRING "Files a unity group holds unless the target asks for another size")
function(kavra_unity target)
  cmake_parse_arguments(A "" "BATCH" "EXCLUDE" ${ARGN})
  if(NOT KAVRA_UNITY)
    return()
  endif()
  if(NOT A_BATCH)
    set(A_BATCH ${KAVRA_UNITY_BATCH})
  endif()
  get_target_property(target_sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(sources "")
  foreach(src IN LISTS target_sources)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${target_dir} NORMALIZE)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${src} NORMALIZE in_tree)
    if(NOT in_tree OR src MATCHES "^${PROJECT_BINARY_DIR}/")
      continue()
    endif()
    set(own_settings "")
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${src} TARGET_DIRECTORY ${target} ${property})
      if(value)
        set(own_settings ${value})
      endif()
    endforeach()
    if(NOT own_settings)
      list(APPEND sources ${src})
    endif()
  endforeach()
  foreach(name IN LISTS A_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${name}$")
  endforeach()
  list(SORT sources)
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  # A group holds files of one folder only: a file added to one folder then regroups that folder
  # alone, and the files of one subsystem, which share the most headers, compile together. A folder's
  # files are split into groups of equal size (at most BATCH), since each group costs the same fixed
  # time whatever it holds.
  set(runs "")
  set(folder "")
  set(run 0)
  foreach(src IN LISTS sources)
    cmake_path(GET src PARENT_PATH src_folder)
    if(run GREATER 0 AND NOT src_folder STREQUAL folder)
      list(APPEND runs ${run})
      set(run 0)
    endif()
    set(folder ${src_folder})
    math(EXPR run "${run} + 1")
  endforeach()
  list(APPEND runs ${run})
  set(groups "")
  set(content "")
  set(in_group 0)
  set(run_index 0)
  set(left 0)
  set(size ${A_BATCH})
  foreach(src IN LISTS sources)
    if(left EQUAL 0)
      if(in_group GREATER 0)
        _kavra_unity_write_group()
      endif()
      list(GET runs ${run_index} left)
      math(EXPR run_index "${run_index} + 1")
      math(EXPR parts "(${left} + ${A_BATCH} - 1) / ${A_BATCH}")
      math(EXPR size "(${left} + ${parts} - 1) / ${parts}")
    elseif(in_group EQUAL size)
      _kavra_unity_write_group()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(APPEND content "#include \"${rel}\"\n")
    math(EXPR in_group "${in_group} + 1")
    math(EXPR left "${left} - 1")
  endforeach()
  _kavra_unity_write_group()
  # The members stay in the target for editors and the format check, but only the groups compile.
  set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${groups})
endfunction()

# Writes the group collected in `content` as the target's next group file (part of kavra_unity).
macro(_kavra_unity_write_group)
  list(LENGTH groups _index)
  set(_group ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${_index}.cpp)
  file(CONFIGURE OUTPUT ${_group} CONTENT "${content}")
  list(APPEND groups ${_group})
  set(content "")
  set(in_group 0)
endmacro()

# The settings readers and the thing-type layout detection of app/ and ui/: text and file readers that
# need no more than core, platform, assets, SDL's key names and the toolkit's headers. The fuzz build
# takes them on their own, and the test programs that replay fuzz inputs link only them from
# kavra_app, so a grouped build keeps them out of groups (a group would pull in the whole program).
set(KAVRA_READER_SOURCES
  app/frame/markers_file.cpp
  app/shell/asset_loading.cpp
  app/shell/character_files.cpp
  app/shell/config.cpp
  app/shell/demo_assets.cpp
  app/shell/dirs.cpp
  app/shell/env.cpp
  app/shell/preferences.cpp
  app/shell/settings_file.cpp
  app/shell/window_restore.cpp
  app/shell/window_state.cpp
  ui/hotkey_bar.cpp
  ui/keybindings.cpp
  ui/layout_ops.cpp
  ui/layouts_menu.cpp
  ui/release_notes_language.cpp
  ui/window_layout.cpp)

# kavra_unity_product(<area>...)
# The program's own libraries kavra_<area> in groups (kavra_unity), called once every area has set the
# compile settings of its single files. The files listed here compile on their own: each shares a
# helper's name with another file of its group, pulls in the X11 headers (whose macros, such as
# Always and None, would rewrite the next files), or is the start-up file, which alone needs the
# program's trust library (a program that takes only settings readers from kavra_app would pull it in
# through a group and fail to link). The program's groups stay at eight files: its files gain less from
# sharing a group than test files do, and larger groups would make more helper names meet.
function(kavra_unity_product)
  set(alone
    app/commerce/forge_window.cpp
    app/commerce/lootbox_window.cpp
    app/commerce/store_texts.cpp
    app/shell/boot.cpp
    app/shell/keyboard_focus.cpp
    app/shell/map_loading.cpp
    net/mapdesc.cpp
    net/session_model.cpp)
  set(readers ${KAVRA_READER_SOURCES})
  list(FILTER readers INCLUDE REGEX "^app/")
  foreach(area IN LISTS ARGN)
    kavra_unity(kavra_${area} BATCH 8 EXCLUDE ${alone} ${readers})
  endforeach()
endfunction()
