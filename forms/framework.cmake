# Form framework: the base form and the printable form base.
add_library(r08_forms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form7.h ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form7.h ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form7.cpp)
target_include_directories(r08_forms PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(r08_forms PUBLIC Qt6::Widgets Qt6::PrintSupport r08_widgets)
# The preview window lives beside us in its own target.
foreach(dep r08_preview r08_report)
  if(TARGET ${dep})
    target_link_libraries(r08_forms PUBLIC ${dep})
  endif()
endforeach()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/U_Preview7.h)
  target_compile_definitions(r08_forms PRIVATE R08_HAVE_PREVIEW7=1)
endif()
