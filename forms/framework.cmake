# Form framework: the base form and the printable form base.
add_library(r08_forms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form7.h ${CMAKE_CURRENT_LIST_DIR}/C_Global_Form7.cpp
  ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form7.h ${CMAKE_CURRENT_LIST_DIR}/C_Print_Form7.cpp)
target_include_directories(r08_forms PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(r08_forms PUBLIC Qt6::Widgets Qt6::PrintSupport r08_widgets r08_preview)
