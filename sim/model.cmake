# The virtual unit's model, the unit's side of the command set, and the
# platform that hands a link's reports to a model in the same process: plain
# C++, so that they also build to WebAssembly for the browser tests' virtual
# unit and the page's bench (the top CMakeLists.txt includes this file there).
zova_add_library(zova_sim_model
  ${CMAKE_CURRENT_LIST_DIR}/flash.cpp ${CMAKE_CURRENT_LIST_DIR}/flash.h
  ${CMAKE_CURRENT_LIST_DIR}/inproc_platform.cpp ${CMAKE_CURRENT_LIST_DIR}/inproc_platform.h
  ${CMAKE_CURRENT_LIST_DIR}/picture.cpp ${CMAKE_CURRENT_LIST_DIR}/picture.h
  ${CMAKE_CURRENT_LIST_DIR}/timing.cpp ${CMAKE_CURRENT_LIST_DIR}/timing.h
  ${CMAKE_CURRENT_LIST_DIR}/unit.cpp ${CMAKE_CURRENT_LIST_DIR}/unit.h)
target_link_libraries(zova_sim_model PUBLIC zova_devicelink_protocol)
