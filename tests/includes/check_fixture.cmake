# The include check run on a small tree with one offence of each kind: it
# must fail, name each offence, and pass the includes that are allowed.
cmake_minimum_required(VERSION 3.25)
set(fixture ${CMAKE_CURRENT_LIST_DIR}/fixture)
execute_process(
  COMMAND ${CMAKE_COMMAND} -D MANIFEST=${fixture}/manifest.cmake -D SOURCE_DIR=${fixture} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with offences:\n${out}")
endif()
foreach(expected
    "lower/Bad.cpp: \"upper/Up.h\" belongs to upper, which lower_lib does not link"
    "lower/Bad.cpp: \"../upper/Up.h\" is not a path from the source root (lower_lib)"
    "lower/Bad.cpp: \"Missing.h\" is a header of no folder lower_lib links"
    "lower/Bad.cpp: \"Up.h\" is a header of no folder lower_lib links"
    "lower/Linked.cpp: \"upper/Up.h\" points up, from lower to upper (linked_up)")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check did not say: ${expected}\nIt said:\n${out}")
  endif()
endforeach()
foreach(allowed "Low.h\"" "lower/Low.h\"" "upper/Up.cpp" "upper/Up.h:" "moc_")
  string(FIND "${out}" "${allowed}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The check refused an allowed include (${allowed}):\n${out}")
  endif()
endforeach()
