# libFuzzer targets of the readers of outside files (-DMERVIK_FUZZ=ON, clang
# only; not part of CI).  With the option on, every target is built with the
# fuzzer's coverage instrumentation and AddressSanitizer, and each reader's
# fuzzer is an executable of its own under its folder's tests:
#
#   cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#         -DMERVIK_FUZZ=ON -DMERVIK_BUILD_BENCH=OFF
#   cmake --build build-fuzz --target fuzz_standardvaluefile
#   build-fuzz/bin/fuzz_standardvaluefile -max_total_time=60
if(MERVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MERVIK_FUZZ needs clang (libFuzzer)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address)
endif()

# mervik_add_fuzzer(NAME name SOURCES ... LIBS ...): nothing unless MERVIK_FUZZ.
function(mervik_add_fuzzer)
  if(NOT MERVIK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()
