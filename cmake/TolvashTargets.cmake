# Helpers that keep the per-folder CMake files short: sources are picked up by
# glob so that adding a class is adding its two files.

function(tolvash_glob out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# tolvash_test(NAME DIRS dir... [EXCLUDE regex] LIBS lib... [TIMEOUT s] [LONG filter LONG_TIMEOUT s]):
# one gtest binary per test area; EXCLUDE drops the sources whose path matches. Each case gets TIMEOUT
# seconds; the cases matching the gtest filter LONG (the long walks) get LONG_TIMEOUT instead, and
# start first in a parallel run even before CTest has timed them once (a fresh clone).
function(tolvash_test name)
  cmake_parse_arguments(T "" "EXCLUDE;TIMEOUT;LONG;LONG_TIMEOUT" "DIRS;LIBS" ${ARGN})
  tolvash_glob(srcs ${T_DIRS})
  if(T_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${T_EXCLUDE}")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    TOLVASH_TEST_RES_DIR="${CMAKE_SOURCE_DIR}/res"
    TOLVASH_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    TOLVASH_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Tests run side by side: a few render threads each keep the software GL from swamping the cores.
  # No shader disk cache: tests write nothing under the home folder, and no cache
  # writer thread is still busy when a test process exits (LeakSanitizer's tracer
  # lost such processes). Every case runs through env with these: the ENVIRONMENT
  # property cannot carry them, since gtest_discover_tests (CMake 3.25) splits a
  # list value into separate properties and only the first variable arrived.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LP_NUM_THREADS=2;MESA_SHADER_CACHE_DISABLE=true")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set(filter "")
  if(T_LONG)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "${T_LONG}"
      PROPERTIES TIMEOUT ${T_LONG_TIMEOUT} COST 1000)
    set(filter TEST_FILTER "-${T_LONG}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter}
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# A static library from the sources under the given folders; a library whose
# folders are still empty builds from one empty file.
function(tolvash_library name)
  tolvash_glob(srcs ${ARGN})
  if(NOT srcs)
    set(stub "${CMAKE_BINARY_DIR}/${name}_empty.cpp")
    if(NOT EXISTS "${stub}")
      file(WRITE "${stub}" "// no sources yet\n")
    endif()
    set(srcs "${stub}")
  endif()
  add_library(${name} STATIC ${srcs})
endfunction()

# tolvash_use_allocator(TARGET): links mimalloc (when found) so that it takes
# over malloc and free for the whole process; kept as a needed library even
# though no symbol of it is named.
function(tolvash_use_allocator target)
  if(TARGET mimalloc)
    target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
  endif()
endfunction()
