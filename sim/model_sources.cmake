# The virtual unit's model: plain C++, built into zova_sim_model here and
# into the browser tests' WebAssembly module in tests/web/.
set(zova_sim_model_sources ${CMAKE_CURRENT_LIST_DIR}/unit.cpp ${CMAKE_CURRENT_LIST_DIR}/flash.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/picture.cpp ${CMAKE_CURRENT_LIST_DIR}/timing.cpp)
