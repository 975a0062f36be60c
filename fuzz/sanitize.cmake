# Build switches for finding memory faults and undefined behaviour.
#
#   -DGLOAM_SANITIZE=ON  AddressSanitizer + UndefinedBehaviorSanitizer on everything built (gcc or
#                        clang); any report ends the program, so a test that trips one fails.
#   -DGLOAM_FUZZERS=ON   clang only: the same plus libFuzzer coverage, and the harnesses of fuzz/
#                        (fuzz/fuzz.sh configures such a build in its own directory).
option(GLOAM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GLOAM_FUZZERS "Build the libFuzzer harnesses (clang; implies GLOAM_SANITIZE)" OFF)

if(GLOAM_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "GLOAM_FUZZERS needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
if(GLOAM_SANITIZE OR GLOAM_FUZZERS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Linked into every target defined after this point.
  add_library(gloam_sanitizer_defaults OBJECT "${CMAKE_CURRENT_LIST_DIR}/sanitizer_defaults.cpp")
  link_libraries(gloam_sanitizer_defaults)
endif()
if(GLOAM_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
