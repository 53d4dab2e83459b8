# R08_SANITIZE=ON builds every target with AddressSanitizer (leak detection
# on) and UndefinedBehaviorSanitizer; undefined behaviour stops the program.
# With clang the fuzz targets under tests/fuzz link libFuzzer in this build.
option(R08_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(R08_SANITIZER_ENVIRONMENT "")
if(R08_SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_compile_options(${sanitizers} -fno-omit-frame-pointer)
  add_link_options(${sanitizers})
  set(supp ${CMAKE_SOURCE_DIR}/tests/sanitizer)
  set(R08_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1"
    "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${supp}/ubsan.supp")
endif()
