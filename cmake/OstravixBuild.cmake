# Compiler settings shared by every target, and the helpers that declare tests and fuzz targets.

option(OSTRAVIX_THREAD_TESTS_ONLY "Declare only the test executables labelled 'threads'" OFF)
if(OSTRAVIX_THREAD_TESTS_ONLY)
  # Build with: cmake --build <dir> --target thread_tests
  add_custom_target(thread_tests)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)

if(OSTRAVIX_SANITIZE)
  add_compile_options(-fsanitize=${OSTRAVIX_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${OSTRAVIX_SANITIZE})
  if(OSTRAVIX_SANITIZE MATCHES "undefined")
    # The dynamic-type check (vptr) costs about a fifth of every sanitized compile for the
    # rarest kind of fault; ASan still catches a use of a freed or mistyped object's memory.
    add_compile_options(-fno-sanitize-recover=undefined -fno-sanitize=vptr)
  endif()
endif()

if(OSTRAVIX_FUZZ)
  # Coverage instrumentation everywhere; only the fuzzer binaries link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Shared libraries are linked with --no-undefined so a missing symbol shows at build time.
# Clang's sanitizers keep their runtime in the executable, so sanitized shared libraries
# built by clang must leave those symbols undefined.
set(OSTRAVIX_NO_UNDEFINED -Wl,--no-undefined)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (OSTRAVIX_SANITIZE OR OSTRAVIX_FUZZ))
  set(OSTRAVIX_NO_UNDEFINED "")
endif()

# Debug here means the test build: light optimisation keeps the sanitized tests quick,
# light debug info keeps the links small.
set(CMAKE_C_FLAGS_DEBUG "-O1 -g1")
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")

# Test sources are most of the build and run in seconds: in the test build they compile
# without optimisation, which halves their share of a sanitized build. The libraries they
# test keep -O1.
function(ostravix_quick_test_compile target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# Registers <shards> ctest tests <prefix>_<i>, each running its share of <executable>'s
# cases (GoogleTest's sharding) with <environment> added; their names in _ostravix_shards.
macro(ostravix_add_shards prefix executable shards labels environment)
  set(_ostravix_shards "")
  math(EXPR _last "${shards} - 1")
  foreach(_i RANGE ${_last})
    add_test(NAME ${prefix}_${_i} COMMAND ${executable} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${prefix}_${_i} PROPERTIES
      TIMEOUT 600
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${_i}")
    if(NOT "${environment}" STREQUAL "")
      set_property(TEST ${prefix}_${_i} APPEND PROPERTY ENVIRONMENT "${environment}")
    endif()
    if(NOT "${labels}" STREQUAL "")
      set_tests_properties(${prefix}_${_i} PROPERTIES LABELS "${labels}")
    endif()
    list(APPEND _ostravix_shards ${prefix}_${_i})
  endforeach()
endmacro()

# ostravix_add_tests(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [SHARDS <n>]
#                    [ALONE_SUITE <suite> ALONE_SHARDS <m>])
# One GoogleTest executable, run by ctest as <n> processes (default 2), each running its
# share of the cases through GoogleTest's sharding: a process per case would cost more than
# most cases do. Tests therefore leave no process-wide state behind (clocks, environment,
# loops). Executables labelled "threads" also run under ThreadSanitizer (scripts/tsan.sh),
# so keep threading tests in executables of their own. The cases of ALONE_SUITE (a test
# fixture) run apart, as <m> processes <name>_alone_<i> of which ctest runs one at a time
# (RESOURCE_LOCK <name>_alone), beside the other shards: for cases that take so much of
# the machine that two at once would fail each other.
function(ostravix_add_tests name)
  if(NOT OSTRAVIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "SHARDS;ALONE_SUITE;ALONE_SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  if(OSTRAVIX_THREAD_TESTS_ONLY AND NOT "threads" IN_LIST T_LABELS)
    return()
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 2)
  endif()
  add_executable(${name} ${T_SOURCES})
  ostravix_quick_test_compile(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(T_ALONE_SUITE)
    ostravix_add_shards(${name} ${name} ${T_SHARDS} "${T_LABELS}" "GTEST_FILTER=-${T_ALONE_SUITE}.*")
    ostravix_add_shards(${name}_alone ${name} ${T_ALONE_SHARDS} "${T_LABELS}" "GTEST_FILTER=${T_ALONE_SUITE}.*")
    set_property(TEST ${_ostravix_shards} PROPERTY RESOURCE_LOCK ${name}_alone)
  else()
    ostravix_add_shards(${name} ${name} ${T_SHARDS} "${T_LABELS}" "")
  endif()
  if(OSTRAVIX_THREAD_TESTS_ONLY)
    add_dependencies(thread_tests ${name})
  endif()
endfunction()

# ostravix_add_subsystem_tests(<prefix> LIBS <targets...>)
# A subsystem folder's tests live beside the code they test: tests/ for files at the top
# of the folder and <layer>/tests/ for each layer or family folder. Every *_test.cpp of
# them forms <prefix>_tests; every *_threads_test.cpp forms <prefix>_threads_tests,
# labelled "threads" (also run under ThreadSanitizer). Both link the subsystem's
# tests/test_main.cpp, which initializes its modules; the subsystem's tests/ also holds
# the helpers its layers' tests share.
function(ostravix_add_subsystem_tests prefix)
  cmake_parse_arguments(S "" "" "LIBS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*/tests/*_test.cpp)
  file(GLOB threads_sources CONFIGURE_DEPENDS ${dir}/*_threads_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*/tests/*_threads_test.cpp)
  if(threads_sources)
    list(REMOVE_ITEM sources ${threads_sources})
  endif()
  ostravix_add_tests(${prefix}_tests SOURCES ${sources} ${dir}/test_main.cpp LIBS ${S_LIBS})
  if(threads_sources)
    ostravix_add_tests(${prefix}_threads_tests
      SOURCES ${threads_sources} ${dir}/test_main.cpp
      LIBS ${S_LIBS}
      LABELS threads)
  endif()
endfunction()

# ostravix_add_fuzz(<name> SOURCE <file> CORPUS <dir> LIBS <targets...>)
# The normal build replays every corpus file, and the seeds the target makes itself
# (core/tests/fuzz_seeds.h), through the target as one ctest test; with OSTRAVIX_FUZZ a
# libFuzzer binary <name>_fuzzer is built as well, beside the replay binary that writes
# those seeds for it (scripts/fuzz.sh).
function(ostravix_add_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  set(tested OFF)
  if(OSTRAVIX_TESTS AND NOT OSTRAVIX_THREAD_TESTS_ONLY)
    set(tested ON)
  endif()
  if(tested OR OSTRAVIX_FUZZ)
    add_executable(${name}_replay ${F_SOURCE} ${PROJECT_SOURCE_DIR}/core/tests/replay_main.cpp)
    ostravix_quick_test_compile(${name}_replay)
    target_include_directories(${name}_replay PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  endif()
  if(tested)
    # The replay fails for an input longer than the fuzzer takes (the target's -max_len).
    get_filename_component(source_dir ${F_SOURCE} DIRECTORY)
    set(max_len)
    if(EXISTS ${source_dir}/${name}.options)
      file(STRINGS ${source_dir}/${name}.options max_len_line REGEX "^-max_len=[0-9]+")
      string(REGEX REPLACE "^-max_len=([0-9]+).*" "--max-len;\\1" max_len "${max_len_line}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source_dir}/${name}.options)
    endif()
    add_test(NAME ${name}_corpus COMMAND ${name}_replay ${max_len} ${F_CORPUS})
    set_tests_properties(${name}_corpus PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
  if(OSTRAVIX_FUZZ)
    add_executable(${name}_fuzzer ${F_SOURCE})
    target_include_directories(${name}_fuzzer PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS} -fsanitize=fuzzer)
  endif()
endfunction()

# ostravix_add_compile_fail_tests(<dir>)
# Each <dir>/*.cpp must fail to compile with the message named on its first line
# ("// expect: <regular expression>"): pins the guards that keep mistakes from compiling.
function(ostravix_add_compile_fail_tests dir)
  if(NOT OSTRAVIX_TESTS OR OSTRAVIX_THREAD_TESTS_ONLY)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(src ${sources})
    file(STRINGS ${src} first LIMIT_COUNT 1)
    string(REGEX REPLACE "^// expect: " "" expected "${first}")
    get_filename_component(stem ${src} NAME_WE)
    add_test(NAME compile_fail_${stem}
      COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${PROJECT_SOURCE_DIR} ${src})
    set_tests_properties(compile_fail_${stem} PROPERTIES
      PASS_REGULAR_EXPRESSION "${expected}" LABELS compile_fail TIMEOUT 120)
  endforeach()
endfunction()

# ostravix_add_fuzz_targets(LIBS <targets...>)
# Every tests/fuzz/<name>.cpp of the calling folder or of one of its layer folders is the
# fuzz target <name>, with its seed corpus beside it in tests/fuzz/corpus/<name>.
function(ostravix_add_fuzz_targets)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*/tests/fuzz/*.cpp)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(fuzz_dir ${source} DIRECTORY)
    ostravix_add_fuzz(${name}
      SOURCE ${source}
      CORPUS ${fuzz_dir}/corpus/${name}
      LIBS ${F_LIBS})
  endforeach()
endfunction()
