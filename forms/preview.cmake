# The preview window and its numeric page field.
add_library(r08_preview STATIC
  ${CMAKE_CURRENT_LIST_DIR}/NumEdit.h ${CMAKE_CURRENT_LIST_DIR}/NumEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/U_Preview7.h ${CMAKE_CURRENT_LIST_DIR}/U_Preview7.cpp)
target_include_directories(r08_preview PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(r08_preview PUBLIC Qt6::Widgets r08_viewer r08_widgets)
