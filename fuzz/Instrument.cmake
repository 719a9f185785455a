# Included by the top-level CMakeLists.txt before any library, when
# ORVANDEL_FUZZ is on: every target of a fuzzing tree is compiled for
# libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer, so whatever
# a fuzz target links is instrumented and links. Qt stays as Debian built it
# (with gcc); clang's code works with it through libstdc++. Build only the
# fuzz targets in such a tree.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORVANDEL_FUZZ needs clang for libFuzzer: configure with "
                      "-DCMAKE_CXX_COMPILER=clang++-14 (see fuzz/README.md)")
endif()

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)
