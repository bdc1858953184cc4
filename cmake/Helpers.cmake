# ramparts_test(<area> [LABEL unit|e2e] [SOURCES ...] [LIBS ...])
# One test executable per area, registered with CTest under its label.
# Without SOURCES, every .cpp of the calling folder is taken. Shared fixtures
# are included from tests/ ("support/...").
function(ramparts_test area)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_SOURCES)
    file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(exe test_${area})
  add_executable(${exe} ${T_SOURCES})
  target_link_libraries(${exe} PRIVATE game engine GTest::gtest GTest::gtest_main GTest::gmock ${T_LIBS})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Test fixtures name only the fields they set ({.id = 2}); gcc 12 warns about the rest.
  target_compile_options(${exe} PRIVATE -Wno-missing-field-initializers)
  target_compile_definitions(${exe} PRIVATE
    RAMPARTS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    RAMPARTS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${exe} COMMAND ${exe})
  set_tests_properties(${exe} PROPERTIES LABELS ${T_LABEL}
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy"
    TIMEOUT 600)
endfunction()

# Adds every child folder of the calling folder that has a CMakeLists.txt.
function(ramparts_add_child_folders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
