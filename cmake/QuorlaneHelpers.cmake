# The headers nearly every unit of a library parses, compiled once per library: about half
# of a unit's compile time, which a cold build on a small machine feels most.  Qt's and the
# standard library's only: they change with no edit of ours.
set(QUORLANE_CORE_HEADERS <QByteArray> <QDateTime> <QDir> <QFile> <QList> <QObject> <QString> <QStringList>
    <QVariant> <algorithm> <array> <functional> <memory> <optional> <vector>)
set(QUORLANE_WIDGET_HEADERS ${QUORLANE_CORE_HEADERS} <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit>
    <QPainter> <QPushButton> <QScreen> <QTableWidget> <QTimer> <QWidget>)

# Each source folder is one library (static, or shared in the test build) whose sources
# are found by glob, so that adding a unit needs no edit here.  Every library registers
# itself so that tests and benchmarks can link the whole set.  PRECOMPILE names the
# headers its units parse once (above).
function(quorlane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;LINKS;EXCLUDE;PRECOMPILE" ${ARGN})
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
  if(QUORLANE_SHARED_LIBRARIES)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORLANE_LIBRARIES ${name})
endfunction()

function(quorlane_libraries out)
  get_property(libs GLOBAL PROPERTY QUORLANE_LIBRARIES)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()

# platform/, data/ and comm/ know no widgets: their libraries link neither Qt Widgets nor
# Qt Gui, so a widget header does not compile there.  This check also links the whole of
# such a library into an empty program with nothing but its own dependencies, so a call
# into a library it does not link fails the build as well (a shared library is linked
# whole anyway, and the linker refuses one with a symbol that nothing it links defines).
function(quorlane_check_layer_links name)
  set(main ${CMAKE_BINARY_DIR}/layer-checks/main.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "int main()\n{\n    return 0;\n}\n")
  endif()
  add_executable(${name}_links ${main})
  if(QUORLANE_SHARED_LIBRARIES)
    target_link_libraries(${name}_links PRIVATE ${name})
  else()
    target_link_libraries(${name}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  endif()
  set_target_properties(${name}_links PROPERTIES AUTOMOC OFF
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-checks)
endfunction()
