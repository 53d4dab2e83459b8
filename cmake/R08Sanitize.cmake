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
  # intercept_tls_get_addr=0: up to LLVM 16 the runtime's __tls_get_addr hook
  # takes a dynamic TLS block at offset 16 of a page for an old glibc header
  # and reads a bogus range from it; once a library with dynamic TLS (gnutls,
  # under libcups) is unloaded, the leak check at exit dies in its tracer
  # ("Tracer caught signal 11", exit 1) whatever the program did.
  set(R08_SANITIZER_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${supp}/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${supp}/ubsan.supp")
endif()
