# Adds a folder only when it exists, so that later subsystems plug in
# without touching this file.
function(talvo_add_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
  endif()
endfunction()

# The test programs' own code is compiled without optimisation: most of a
# cold build was spent optimising these programs, and what they check (the
# engine's libraries, where the optimiser and the plain allocator of the
# release build show faults the sanitizers hide) keeps the flavour's own
# flags. The sanitizer build still instruments them fully.
function(_talvo_test_code_options target)
  target_compile_options(${target} PRIVATE -O0)
  if(TALVO_SANITIZE)
    # The checks of every member access and pointer use (null, alignment,
    # dynamic type) made up a third of a test program's compile time under
    # the sanitizers. In the tests' own code a null pointer still crashes
    # and a bad cast still shows; the engine's libraries, which the tests
    # are there to check, keep every check, and the address sanitizer and
    # the arithmetic checks stay on the tests' code too.
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr,alignment,null)
  endif()
  # Every program links the framework's threads; with the flag on all of
  # them the standard headers read the same macros and so one precompiled
  # header fits every program.
  target_compile_options(${target} PRIVATE -pthread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The program's one unit includes each test file, so the compiler takes test
    # fixtures built on a file's own anonymous-namespace helpers for types
    # declared in a header and warns about their linkage. Each file is still
    # its own unit in meaning; the warning says nothing here.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The test framework's header and the standard headers every test program
# includes, parsed once per build into a precompiled header that all test
# programs share (a third of a test program's compile time was spent
# parsing them). Its options are the test programs' own: the compiler
# uses a precompiled header only under the options it was made with.
function(_talvo_test_precompiled_header)
  if(TARGET talvo_test_pch)
    return()
  endif()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/talvo_test_pch.cpp CONTENT "// The test programs' precompiled header is made here.\n")
  add_library(talvo_test_pch OBJECT ${CMAKE_BINARY_DIR}/talvo_test_pch.cpp)
  target_link_libraries(talvo_test_pch PRIVATE GTest::gtest talvo_checkout_paths)
  # Made as the programs' code is: position-independent for an executable.
  set_target_properties(talvo_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(talvo_test_pch PRIVATE -fPIE)
  _talvo_test_code_options(talvo_test_pch)
  target_precompile_headers(talvo_test_pch PRIVATE
    <gtest/gtest.h> <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <map> <memory> <set> <sstream>
    <string> <thread> <vector> <CheckoutPaths.h>)
endfunction()

# The checkout's and the build folder's absolute paths reach the test and
# bench programs through one generated unit in one small library
# (tests/paths), never through their compile commands: the compiler cache
# rewrites paths in a command's options but not in a macro's value, so a
# clone at another path would otherwise compile every program afresh.
function(_talvo_checkout_paths)
  if(TARGET talvo_checkout_paths)
    return()
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests/paths)
  # A C string literal of each folder (a quote or a backslash escaped).
  foreach(which SOURCE BINARY)
    string(REPLACE "\\" "\\\\" path "${CMAKE_${which}_DIR}")
    string(REPLACE "\"" "\\\"" path "${path}")
    set(TALVO_PATHS_${which}_DIR "${path}")
  endforeach()
  set(TALVO_PATHS_BUILD_DIR "${TALVO_PATHS_BINARY_DIR}")
  configure_file(${dir}/CheckoutPathsHere.cpp.in ${CMAKE_BINARY_DIR}/CheckoutPathsHere.cpp @ONLY)
  add_library(talvo_checkout_paths STATIC ${dir}/CheckoutPaths.cpp ${CMAKE_BINARY_DIR}/CheckoutPathsHere.cpp)
  target_include_directories(talvo_checkout_paths PUBLIC ${dir})
endfunction()

# talvo_path_definitions(TARGET [PRIVATE] NAME=VALUE ...)
# Compile definitions of a test, test-support or bench target. A value
# that is a path below the build folder, a program of the build
# ($<TARGET_FILE:...>) or a path below the checkout becomes a call that
# finds it at run time from a relative name (talvotest::inBuild or
# talvotest::inSource, tests/paths/CheckoutPaths.h): the macro still
# names a `const char*`, and the compile command carries no absolute path.
# Other values are passed as they are.
function(talvo_path_definitions target)
  _talvo_checkout_paths()
  target_link_libraries(${target} PRIVATE talvo_checkout_paths)
  # Test programs see the header through their shared precompiled header;
  # the others have it included ahead of their own code.
  get_target_property(shared_header ${target} PRECOMPILE_HEADERS_REUSE_FROM)
  if(NOT shared_header)
    target_compile_options(${target} PRIVATE "SHELL:-include CheckoutPaths.h")
  endif()
  set(definitions)
  foreach(definition IN LISTS ARGN)
    if(definition STREQUAL "PRIVATE")
      continue()
    endif()
    if(NOT definition MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
      list(APPEND definitions "${definition}")
      continue()
    endif()
    set(name ${CMAKE_MATCH_1})
    set(value "${CMAKE_MATCH_2}")
    if(value MATCHES "^\"(.*)\"$")
      set(value "${CMAKE_MATCH_1}")
    endif()
    string(FIND "${value}/" "${CMAKE_BINARY_DIR}/" in_binary)
    string(FIND "${value}/" "${CMAKE_SOURCE_DIR}/" in_source)
    if(value MATCHES "^\\$<TARGET_FILE:[^>]+>$")
      list(APPEND definitions
        "${name}=::talvotest::inBuild(\"$<PATH:RELATIVE_PATH,${value},${CMAKE_BINARY_DIR}>\")")
    elseif(in_binary EQUAL 0)
      file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} "${value}")
      list(APPEND definitions "${name}=::talvotest::inBuild(\"${relative}\")")
    elseif(in_source EQUAL 0)
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} "${value}")
      list(APPEND definitions "${name}=::talvotest::inSource(\"${relative}\")")
    else()
      list(APPEND definitions "${definition}")
    endif()
  endforeach()
  target_compile_definitions(${target} PRIVATE ${definitions})
endfunction()

# talvo_program_start(target)
# The program makes the start every program of the project makes
# (hosts/start: the hosts' allocator setting, before its main). The
# tests, the tools, the benches and the hosts all take it from here.
function(talvo_program_start target)
  target_link_libraries(${target} PRIVATE talvo_program_start)
endfunction()

# The test programs' code and the fixtures they share are compiled alike:
# one unit of their files, the test code's options, the shared
# precompiled header, the checkout and the folder by their names.
function(_talvo_test_code_target target)
  _talvo_test_code_options(${target})
  _talvo_checkout_paths()
  _talvo_test_precompiled_header()
  target_precompile_headers(${target} REUSE_FROM talvo_test_pch)
  # The program's own folder by its name in the checkout.
  file(RELATIVE_PATH test_dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  talvo_path_definitions(${target}
    TALVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TALVO_TEST_DIR="${CMAKE_SOURCE_DIR}/${test_dir}")
endfunction()

# talvo_add_test_fixture(NAME name SOURCES a.cpp ... [LIBS ...])
# Code that several test programs share (a stage, a fixture class, the
# lookups of a folder's data) compiled once per build instead of once in
# each program that uses it. A program takes it by naming it in its LIBS;
# the fixture's folder is on the program's include path.
function(talvo_add_test_fixture)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  talvo_unity_sources(units NAME ${T_NAME} BATCH 0 SOURCES ${T_SOURCES})
  add_library(${T_NAME} OBJECT ${units})
  # Made as the programs' code is (the precompiled header is made so):
  # position-independent for an executable.
  set_target_properties(${T_NAME} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(${T_NAME} PRIVATE -fPIE)
  target_include_directories(${T_NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${T_NAME} PUBLIC ${T_LIBS} GTest::gtest GTest::gmock)
  _talvo_test_code_target(${T_NAME})
endfunction()

# talvo_add_test(NAME name LABEL label SOURCES a.cpp ... [LIBS ...]
#                [TIMEOUT seconds] [PARTS n] [LONG])
# One GoogleTest executable registered with CTest under a subsystem label.
# PARTS n: the program's tests are run as n CTest tests, name_1of<n> to
# name_<n>of<n>, each a part of its test cases, so that ctest -j runs the
# parts side by side instead of one long program at the end of a pass.
# Each part is asked for with GoogleTest's shard variables; the test main
# deals the cases out by their cost in tests/part-costs.txt
# (tests/support/TestParts.h). Each test case runs in exactly one part,
# which name_parts checks; a program that needs its cases in one process
# keeps PARTS off.
# LONG: started ahead of the others (CTest's COST), so that on two cores
# no long test is the last one running while the other core waits; each
# part of a program in PARTS is started ahead likewise.
function(talvo_add_test)
  cmake_parse_arguments(T "LONG" "NAME;LABEL;TIMEOUT;PARTS" "SOURCES;LIBS" ${ARGN})
  # One compile unit per test program: the test framework's headers cost
  # more to compile than most test files themselves, so they are compiled
  # once per program instead of once per file.
  talvo_unity_sources(units NAME ${T_NAME} BATCH 0 SOURCES ${T_SOURCES})
  add_executable(${T_NAME} ${units})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest talvo_test_main GTest::gmock)
  talvo_program_start(${T_NAME})
  _talvo_test_code_target(${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # intercept_tls_get_addr=0: at exit the leak checker walks the dynamic TLS
  # it recorded per thread; with this toolchain's runtime those records go
  # stale once a dlopen'ed library (the plug-in, GL drivers) has taken TLS,
  # and the checker itself crashes. Static TLS and every heap block are
  # still scanned, so leaks are still reported.
  # One compiled-shader cache for every test's hosts, as a device keeps its
  # own across runs: each row makes a device folder of its own, and the
  # driver compiling every shader anew in a row's first frame would count
  # against that frame's budget as no user's second run does. The rows
  # about the cache itself take this variable away.
  set(environment "TALVO_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;MESA_SHADER_CACHE_DIR=${CMAKE_BINARY_DIR}/test-tmp/shader-cache;LSAN_OPTIONS=suppressions='${CMAKE_SOURCE_DIR}/tests/lsan.supp';ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  # Without a cost file of an earlier run (a fresh clone) ctest starts the
  # tests in the order they were added; a cost above every plain test's
  # starts these first.
  set(cost 0)
  if(T_LONG OR T_PARTS)
    set(cost 1000)
  endif()
  if(NOT T_PARTS OR T_PARTS LESS 2)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT} COST ${cost}
      ENVIRONMENT "${environment}")
    return()
  endif()
  math(EXPR last "${T_PARTS} - 1")
  foreach(index RANGE ${last})
    math(EXPR part "${index} + 1")
    set(name ${T_NAME}_${part}of${T_PARTS})
    add_test(NAME ${name} COMMAND ${T_NAME})
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT} COST ${cost}
      ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${T_PARTS};GTEST_SHARD_INDEX=${index}")
  endforeach()
  # Every case in exactly one part, and no part empty.
  set(column release)
  if(TALVO_SANITIZE)
    set(column sanitizer)
  endif()
  add_test(NAME ${T_NAME}_parts
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/test-parts check --parts ${T_PARTS} --column ${column}
            $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME}_parts PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()

# talvo_install_hook_library(TARGET FILTER_PLIST)
# A hook library goes, with its filter property list beside it, into the
# one hook folder of the build (build/*/DynamicLibraries), where the
# substrate stand-in's loader finds it.
function(talvo_install_hook_library target filter)
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/DynamicLibraries)
  file(COPY ${filter} DESTINATION ${CMAKE_BINARY_DIR}/DynamicLibraries)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${filter})
endfunction()

# talvo_copy_wallpaper_resources(TARGET)
# The fireworks wallpaper finds its images in the folder of the binary
# that holds its class (its bundle): the plug-in library, a test or a
# bench program. The copies are remade whenever an image changes, not
# only when the binary links again, so a rebuilt image is never stale.
set(TALVO_WALLPAPER_RESOURCES
  ${CMAKE_SOURCE_DIR}/TalvoWallpaper/Resources/spark.png
  ${CMAKE_SOURCE_DIR}/TalvoWallpaper/Resources/magic_bg.png)
function(talvo_copy_wallpaper_resources target)
  set(copies)
  foreach(image ${TALVO_WALLPAPER_RESOURCES})
    get_filename_component(name ${image} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${image} ${CMAKE_CURRENT_BINARY_DIR}/${name}
      DEPENDS ${image} VERBATIM)
    list(APPEND copies ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endforeach()
  add_custom_target(${target}_resources DEPENDS ${copies})
  add_dependencies(${target} ${target}_resources)
endfunction()
