# One library per source folder; one test executable per test folder and label.
#
#   tavren_library(NAME DEPENDS lib... [LINKS external...])
#     builds every .cpp below the calling folder into tavren_NAME. Headers are
#     included from src/ as "NAME/File.h".
#
#   tavren_tests(NAME DEPENDS lib...)
#     builds tests/NAME: *_test.cpp (label unit), *_wtest.cpp (widget, offscreen Qt),
#     *_itest.cpp (integration: Xvfb, PulseAudio, xdotool), *_e2e.cpp (e2e).
#     Each label's files become one executable, its GoogleTest cases CTest tests.

function(tavren_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(tavren_${name} STATIC ${sources} ${headers})
  target_include_directories(tavren_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM ARG_DEPENDS PREPEND tavren_)
  target_link_libraries(tavren_${name} PUBLIC ${ARG_DEPENDS} ${ARG_LINKS})
  set_target_properties(tavren_${name} PROPERTIES AUTOMOC ON)
  # Moc does not notice a header joining or leaving the folder; when the header list
  # changes, forget what it parsed so that it scans every header again.
  string(MD5 header_hash "${headers}")
  if(NOT header_hash STREQUAL "${TAVREN_HEADERS_${name}}")
    set(autogen_dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/tavren_${name}_autogen.dir)
    file(REMOVE ${autogen_dir}/ParseCache.txt ${CMAKE_CURRENT_BINARY_DIR}/tavren_${name}_autogen/timestamp)
    set(TAVREN_HEADERS_${name} ${header_hash} CACHE INTERNAL "")
  endif()
  set_property(GLOBAL APPEND PROPERTY TAVREN_LIBRARIES tavren_${name})
endfunction()

include(GoogleTest)

function(tavren_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  list(TRANSFORM ARG_DEPENDS PREPEND tavren_)
  set(kinds "unit:_test.cpp" "widget:_wtest.cpp" "integration:_itest.cpp" "e2e:_e2e.cpp")
  foreach(kind IN LISTS kinds)
    string(REPLACE ":" ";" parts ${kind})
    list(GET parts 0 label)
    list(GET parts 1 suffix)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*${suffix})
    if(NOT sources)
      continue()
    endif()
    set(target ${name}_${label}_tests)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} tavren_test_support)
    if(label STREQUAL "unit")
      set(environment "TAVREN_TEST_APP=core")
      set(serial FALSE)
    elseif(label STREQUAL "widget")
      set(environment "TAVREN_TEST_APP=offscreen")
      set(serial FALSE)
    else()
      set(environment "TAVREN_TEST_APP=xcb")
      set(serial TRUE)
    endif()
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      TEST_PREFIX "${name}."
      PROPERTIES LABELS ${label} TIMEOUT 300 RUN_SERIAL ${serial}
                 ENVIRONMENT "${environment}")
  endforeach()
endfunction()
