# Warnings as errors and sanitizers, for the whole build. The test command builds with both;
# a plain build (scripts/run.sh, a developer's build/) with neither.

if(LEXITALLY_WERROR)
  add_compile_options(-Werror)
endif()

if(LEXITALLY_SANITIZE)
  # Every report stops the process, so a test with a report fails.
  add_compile_options(-fsanitize=${LEXITALLY_SANITIZE} -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${LEXITALLY_SANITIZE})

  # The sanitizers' options and the leak suppressions are built into every program, so that a
  # test run straight from ctest, a program a test starts and the tests' discovery at build time
  # all run with them. Variables in the environment still add to them.
  find_program(LEXITALLY_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-14
    PATHS /usr/lib/llvm-14/bin)
  add_library(lexitally_sanitizer_defaults OBJECT
    ${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers/defaults.cpp)
  target_compile_definitions(lexitally_sanitizer_defaults PRIVATE
    LEXITALLY_LSAN_SUPPRESSIONS="${CMAKE_CURRENT_LIST_DIR}/../tests/sanitizers/lsan.supp"
    $<$<BOOL:${LEXITALLY_SYMBOLIZER}>:LEXITALLY_SYMBOLIZER="${LEXITALLY_SYMBOLIZER}">)
endif()

# The fuzz build (fuzz/) instruments every library for libFuzzer's coverage; only the fuzz
# targets themselves link libFuzzer.
if(LEXITALLY_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CXX=clang++-14")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Links the sanitizers' defaults into every executable of the calling directory (call it after
# the last add_executable there).
function(lexitally_sanitizer_defaults_for_executables)
  if(NOT LEXITALLY_SANITIZE)
    return()
  endif()
  get_property(targets DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE lexitally_sanitizer_defaults)
    endif()
  endforeach()
endfunction()
