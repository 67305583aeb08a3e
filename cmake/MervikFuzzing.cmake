# mervik_add_fuzzer(NAME name SOURCES ... LIBS ...)
#
# Builds a libFuzzer target of a reader of outside bytes.  Fuzz targets are
# built only with -DMERVIK_FUZZ=ON and clang, never in CI; every reader of
# stored or imported files gets one beside its tests.  The sanitizer runtime
# is a shared library (the project's own libraries are shared), so it is
# preloaded when a target runs, e.g.
#   LD_PRELOAD=$(clang++ -print-runtime-dir)/libclang_rt.asan-x86_64.so \
#     bin/fuzz_diagnose -rss_limit_mb=2048 -max_total_time=600 corpus/
# MERVIK_FUZZ_WRITE_SEEDS=corpus/ bin/fuzz_<name> writes a starting corpus.
function(mervik_add_fuzzer)
  if(NOT MERVIK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()
