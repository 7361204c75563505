# Each layer is one library whose sources are the .cpp/.h files of its folder
# (and sub-folders), so adding a file needs no edit here.
# PCH: the target whose precompiled headers it uses (default vantorel_pch).
function(vantorel_layer NAME DIR)
  cmake_parse_arguments(L "" "PCH" "LINKS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${DIR}/*.cpp ${DIR}/*.h ${DIR}/*.qrc)
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC ${L_LINKS})
  if(NOT L_PCH)
    set(L_PCH vantorel_pch)
  endif()
  vantorel_library_options(${NAME} ${L_PCH})
endfunction()

# The compile settings of a layer library TARGET: warnings, the precompiled
# headers of PCH, and batches of 16 sources per compile when VANTOREL_UNITY
# is on (names in a file's anonymous namespace must then differ from those of
# the other files of its layer; the tests' files compile one by one).
function(vantorel_library_options TARGET PCH)
  target_compile_options(${TARGET} PRIVATE -Wall -Wextra)
  if(VANTOREL_UNITY)
    set_target_properties(${TARGET} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
  vantorel_reuse_pch(${TARGET} ${PCH})
endfunction()

# Sets OUT to the labels of test file NAME (without extension) of a folder
# labelled LABEL: LABEL, plus "threaded" when NAME is among the remaining
# arguments. OUT is empty when this tree does not build the test (sanitizer
# trees build only the labels in VANTOREL_TEST_LABELS).
function(vantorel_test_labels OUT NAME LABEL)
  set(_labels ${LABEL})
  if(NAME IN_LIST ARGN)
    list(APPEND _labels threaded)
  endif()
  if(VANTOREL_TEST_LABELS)
    set(_wanted FALSE)
    foreach(_l ${_labels})
      if(_l IN_LIST VANTOREL_TEST_LABELS)
        set(_wanted TRUE)
      endif()
    endforeach()
    if(NOT _wanted)
      set(_labels "")
    endif()
  endif()
  set(${OUT} "${_labels}" PARENT_SCOPE)
endfunction()

# Adds test executable EXE to tests_<label> for each label (the sanitizer
# runs build only these) and makes its gtest cases ctest entries with those
# labels; further arguments are more test properties.
function(vantorel_add_test EXE LABELS)
  foreach(_l ${LABELS})
    if(NOT TARGET tests_${_l})
      add_custom_target(tests_${_l})
    endif()
    add_dependencies(tests_${_l} ${EXE})
  endforeach()
  set(_properties)
  if(ARGN)
    set(_properties PROPERTIES ${ARGN})
  endif()
  gtest_discover_tests(${EXE} DISCOVERY_MODE PRE_TEST ${_properties} DISCOVERY_TIMEOUT 60)
  # The labels are set once the cases are discovered: gtest_discover_tests'
  # PROPERTIES would flatten a list of them.
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${EXE}_labels.cmake)
  file(WRITE ${_script} "if(${EXE}_TESTS)\n"
    "  set_tests_properties(\${${EXE}_TESTS} PROPERTIES LABELS \"${LABELS}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

# Whether test file FILE sets up its whole process (a global test
# environment, an environment variable set by a static initialiser, a
# sanitizer's default options or suppressions): such a file keeps a test
# executable of its own, since in a shared one it would change the other
# files' tests too (or clash with theirs).
function(vantorel_test_alone OUT FILE)
  file(STRINGS ${FILE} _setup REGEX
    "^[^ /].*(AddGlobalTestEnvironment|qputenv|setenv|san_default_[a-z_]+)[ ]*\\(")
  if(_setup)
    set(${OUT} TRUE PARENT_SCOPE)
  else()
    set(${OUT} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The test executable that holds test file NAME (without extension) of the
# folder labelled LABEL; empty when this tree does not build it.
function(vantorel_test_target OUT LABEL NAME)
  get_property(_exe GLOBAL PROPERTY VANTOREL_TEST_EXE_${LABEL}_${NAME})
  set(${OUT} "${_exe}" PARENT_SCOPE)
endfunction()

# A folder's tests, *_test.cpp, in as few executables as keep the runs
# apart: <label>_tests, and <label>_threaded_tests for the files named in
# VANTOREL_THREADED_TESTS (labelled "threaded" too: the ThreadSanitizer run
# builds and runs only these); a file that changes its process before main()
# stays alone in <label>_<file>. Each gtest case is still its own ctest entry
# and runs in a process of its own (gtest_discover_tests runs the executable
# with --gtest_filter=<case>), labelled as before. A folder's support/*.cpp
# become one library its tests share; every test links
# vantorel_test_support (the helpers) and the shared main(): WIDGETS gives
# the tests a widget application (QApplication) instead of a GUI one.
# DEPENDS: targets the tests run (built first, so a test never runs a stale
# one).
function(vantorel_tests DIR)
  cmake_parse_arguments(T "WIDGETS" "LABEL" "LINKS;DEPENDS" ${ARGN})
  set(_main vantorel_test_main)
  set(_pch vantorel_test_pch)
  if(T_WIDGETS)
    set(_main vantorel_test_main_widgets)
    set(_pch vantorel_test_pch_widgets)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${DIR}/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${DIR}/support/*.cpp)
  set(_exes)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    vantorel_test_labels(_labels ${_n} ${T_LABEL} ${VANTOREL_THREADED_TESTS})
    if(NOT _labels)
      continue()
    endif()
    vantorel_test_alone(_alone ${_t})
    if(_alone)
      set(_exe ${T_LABEL}_${_n})
    elseif("threaded" IN_LIST _labels)
      set(_exe ${T_LABEL}_threaded_tests)
    else()
      set(_exe ${T_LABEL}_tests)
    endif()
    list(APPEND _exes ${_exe})
    list(APPEND _sources_${_exe} ${_t})
    set(_labels_${_exe} "${_labels}")
    set_property(GLOBAL PROPERTY VANTOREL_TEST_EXE_${T_LABEL}_${_n} ${_exe})
  endforeach()
  if(NOT _exes)
    return()
  endif()
  list(REMOVE_DUPLICATES _exes)

  set(_folder_support)
  if(_support)
    set(_folder_support ${T_LABEL}_test_support)
    add_library(${_folder_support} STATIC ${_support})
    target_link_libraries(${_folder_support} PUBLIC ${T_LINKS} vantorel_test_support)
    target_include_directories(${_folder_support} PUBLIC ${CMAKE_SOURCE_DIR}/tests ${DIR})
    vantorel_test_definitions(${_folder_support})
    vantorel_reuse_pch(${_folder_support} ${_pch})
  endif()
  foreach(_exe ${_exes})
    add_executable(${_exe} ${_sources_${_exe}})
    if(T_DEPENDS)
      add_dependencies(${_exe} ${T_DEPENDS})
    endif()
    target_link_libraries(${_exe} PRIVATE ${_folder_support} ${T_LINKS} vantorel_test_support ${_main})
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${DIR})
    vantorel_test_definitions(${_exe})
    vantorel_reuse_pch(${_exe} ${_pch})
    vantorel_add_test(${_exe} "${_labels_${_exe}}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

function(vantorel_test_definitions TARGET)
  target_compile_definitions(${TARGET} PRIVATE
    VANTOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VANTOREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# Precompiled headers: the Qt, standard library and GoogleTest headers that
# most files include, compiled once per tree into a target of their own whose
# result the layers and the tests reuse (REUSE_FROM), so each tree parses Qt
# a handful of times instead of once per file.
option(VANTOREL_PCH "Precompile the Qt, standard library and GoogleTest headers" ON)
set(VANTOREL_PCH_CORE
  <algorithm> <atomic> <cmath> <cstdint> <cstdio> <functional> <memory> <mutex> <stdexcept>
  <utility> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QImage> <QList> <QObject> <QString> <QStringList>
  <QTimer>)
set(VANTOREL_PCH_WIDGETS <QAction> <QApplication> <QLabel> <QMenu> <QPainter> <QPushButton>
  <QWidget>)
set(VANTOREL_PCH_TEST <gtest/gtest.h> <QTemporaryDir>)
set(VANTOREL_PCH_TEST_WIDGETS <QSignalSpy> <QTest>)

# Makes target NAME, whose precompiled HEADERS others reuse. LINKS give it
# the include folders and definitions that all its users have, INCLUDES only
# the include folders of more targets: gcc takes a precompiled header only
# into a compile that defines every macro the header was made with, the same
# way (further ones do not matter).
function(vantorel_pch NAME)
  cmake_parse_arguments(P "" "" "HEADERS;LINKS;INCLUDES" ${ARGN})
  if(NOT VANTOREL_PCH)
    return()
  endif()
  set(_empty ${CMAKE_BINARY_DIR}/vantorel_pch.cpp)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// The precompiled headers' own target compiles no code.\n")
  endif()
  add_library(${NAME} OBJECT ${_empty})
  set_target_properties(${NAME} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
  target_link_libraries(${NAME} PRIVATE ${P_LINKS})
  foreach(_t ${P_INCLUDES})
    target_include_directories(${NAME} PRIVATE $<TARGET_PROPERTY:${_t},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_compile_options(${NAME} PRIVATE -Wall -Wextra)
  target_precompile_headers(${NAME} PRIVATE ${P_HEADERS})
endfunction()

# TARGET uses the precompiled headers of OWNER (made by vantorel_pch).
function(vantorel_reuse_pch TARGET OWNER)
  if(VANTOREL_PCH AND TARGET ${OWNER})
    target_precompile_headers(${TARGET} REUSE_FROM ${OWNER})
  endif()
endfunction()
