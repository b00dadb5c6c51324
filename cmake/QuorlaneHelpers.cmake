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
#
# A library compiles its units in batches of eight, as the test programs do: the project's
# headers that a batch shares are parsed, and their inline code compiled, once a batch,
# which takes a third to a half off a library's compile time.  A batch is one translation
# unit, so a unit whose own names (in its anonymous namespace: a window's clientWidth, a
# manager's className and addError) another unit of the library defines as well compiles
# on its own: ALONE names those units, relative to the library's folder.  A new unit whose
# batch then fails on a name defined twice joins them, or gives its name a unit's own word.
function(quorlane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCE_DIRS;LINKS;EXCLUDE;PRECOMPILE;ALONE" ${ARGN})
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
  # The classes that moc reads live in the libraries; the programs' and tools' own units,
  # the tests and the benchmarks declare none, and leave the moc scan out.
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${ARG_PRECOMPILE})
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # A batch includes its units, so GCC takes a unit's own types for a header's and warns.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  foreach(unit IN LISTS ARG_ALONE)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${unit})
    if(NOT source IN_LIST sources)
      message(FATAL_ERROR "${name}: ALONE names ${unit}, which is not one of its units")
    endif()
    set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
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
  set_target_properties(${name}_links PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layer-checks)
endfunction()
