# Each source folder is one static library whose sources are found by glob, so that
# adding a unit needs no edit here.  Every library registers itself so that tests and
# benchmarks can link the whole set.
function(quorlane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;LINKS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_SOURCE_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX ${pattern})
  endforeach()
  if(NOT sources)
    # A folder whose first unit has not landed yet; the glob re-runs when one does.
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  set_property(GLOBAL APPEND PROPERTY QUORLANE_LIBRARIES ${name})
endfunction()

function(quorlane_libraries out)
  get_property(libs GLOBAL PROPERTY QUORLANE_LIBRARIES)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
