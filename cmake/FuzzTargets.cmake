# by_fuzz_target(name SOURCES <files under test, from the project root>
#                LIBS <what they link against> [HOME <the library that holds them>])
#
# One fuzz entry, fuzz_<name with '_'>.cpp in the calling folder, whose seeds
# are in seeds/<name with '_'> beside it.
#
# With clang, `fuzz-<name>` is a libFuzzer binary. The sources under test are
# built into it (not taken from their library) so that they carry libFuzzer's
# coverage and the sanitizers' checks; everything in LIBS is linked as built
# (the system's libraries are not instrumented). tools/run-fuzz.sh builds them
# in build-fuzz/ and runs each for a bounded time (`make test` does this).
#
# Every compiler builds `fuzz-<name>-seeds`, the same entry under a plain main
# that runs the seed files once, linked against HOME (or the sources when there
# is none) and LIBS; CTest runs it (with the sanitizers when the build has them).
function(by_fuzz_target name)
  cmake_parse_arguments(ARG "" "HOME" "SOURCES;LIBS" ${ARGN})
  string(REPLACE "-" "_" id ${name})
  list(TRANSFORM ARG_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
  if(ARG_HOME)
    add_executable(fuzz-${name}-seeds fuzz_${id}.cpp ${PROJECT_SOURCE_DIR}/cmake/fuzz_seed_main.cpp)
    target_link_libraries(fuzz-${name}-seeds PRIVATE ${ARG_HOME} ${ARG_LIBS})
  else()
    add_executable(fuzz-${name}-seeds fuzz_${id}.cpp ${PROJECT_SOURCE_DIR}/cmake/fuzz_seed_main.cpp ${ARG_SOURCES})
    target_link_libraries(fuzz-${name}-seeds PRIVATE ${ARG_LIBS})
  endif()
  target_include_directories(fuzz-${name}-seeds PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz-${name}-seeds PRIVATE ${BY_WARNINGS})
  add_test(NAME fuzz_${id}_seeds COMMAND fuzz-${name}-seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds/${id})

  if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    set(sanitizers -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    add_executable(fuzz-${name} fuzz_${id}.cpp ${ARG_SOURCES})
    target_include_directories(fuzz-${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(fuzz-${name} PRIVATE ${BY_WARNINGS} ${sanitizers} -fno-omit-frame-pointer)
    target_link_options(fuzz-${name} PRIVATE ${sanitizers})
    target_link_libraries(fuzz-${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()
