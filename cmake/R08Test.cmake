# Environment of every test: GUI suites run offscreen; a sanitizer build adds
# its runtime options.
set(R08_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
  "LC_ALL=C.UTF-8"
  ${R08_SANITIZER_ENVIRONMENT})

# r08_add_test(NAME name SOURCES a.cpp ... LIBS lib ...)
# One Qt Test executable registered with CTest. Sources include from the
# project's root, so the shared test support is "tests/support/...".
function(r08_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${R08_TEST_ENVIRONMENT}" TIMEOUT 600)
endfunction()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xdg-runtime)
file(CHMOD ${CMAKE_BINARY_DIR}/xdg-runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
