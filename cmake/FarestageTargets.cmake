# Shared compile settings and helpers for the game's own targets.

add_library(fs_options INTERFACE)
target_compile_options(fs_options INTERFACE
  -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GCC 12 reports a false -Wrestrict on "literal" + std::string in optimised
# builds (its own bug 105651); the warning finds nothing real in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(fs_options INTERFACE -Wno-restrict)
endif()
target_include_directories(fs_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(fs_options INTERFACE
  FS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  FS_VERSION="${PROJECT_VERSION}")
if(FS_SANITIZE)
  target_compile_options(fs_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(fs_options INTERFACE -fsanitize=address,undefined)
endif()

# fs_library(name SOURCES ... DEPS ...): a static library fs_<name>.
function(fs_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(fs_${name} STATIC ${ARG_SOURCES})
  target_link_libraries(fs_${name} PUBLIC fs_options ${ARG_DEPS})
endfunction()

# fs_test(name LABEL label SOURCES ... DEPS ...): a GoogleTest program registered
# with CTest under the given label. Tests find each other's fixtures through
# FS_SOURCE_DIR.
function(fs_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE fs_options GTest::gtest GTest::gtest_main GTest::gmock ${ARG_DEPS})
  # Shared fixtures live in tests/support/.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  include(GoogleTest)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT ${ARG_TIMEOUT}
    DISCOVERY_TIMEOUT 60)
endfunction()

# fs_bench(name SOURCES ... DEPS ...): a Google Benchmark program (not run by ./test).
function(fs_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE fs_options benchmark::benchmark benchmark::benchmark_main ${ARG_DEPS})
endfunction()
