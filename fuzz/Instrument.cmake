# Included by the top level before any library when POCKO_FUZZ is on: every
# library is built with libFuzzer's coverage hooks and with AddressSanitizer
# and UndefinedBehaviorSanitizer, so the fuzz targets see the code they drive
# and any fault in it stops the run.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT CMAKE_C_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "POCKO_FUZZ needs clang as the C and C++ compiler (scripts/fuzz.sh sets it up)")
endif()
set(POCKO_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_compile_options(-fsanitize=fuzzer-no-link ${POCKO_FUZZ_SANITIZERS}
                    -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/ignorelist.txt)
add_link_options(${POCKO_FUZZ_SANITIZERS})
# A GCC spelling clang does not know.
list(REMOVE_ITEM POCKO_WARNINGS -Wshadow=local)
