# Each layer is one library whose sources are the .cpp/.h files of its folder
# (and sub-folders), so adding a file needs no edit here.
function(vantorel_layer NAME DIR)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${DIR}/*.cpp ${DIR}/*.h ${DIR}/*.qrc)
  add_library(${NAME} STATIC ${_src})
  target_include_directories(${NAME} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${NAME} PUBLIC ${L_LINKS})
  target_compile_options(${NAME} PRIVATE -Wall -Wextra)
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

# One test executable per *_test.cpp file; gtest cases become ctest entries
# labelled with the folder's label, plus "threaded" for the files named in
# VANTOREL_THREADED_TESTS (the ThreadSanitizer run picks that label). A
# folder's support/*.cpp become one library its tests share; every test links
# vantorel_test_support (the helpers) and the shared main(): WIDGETS gives
# the tests a widget application (QApplication) instead of a GUI one.
# DEPENDS: targets the tests run (built first, so a test never runs a stale
# one).
function(vantorel_tests DIR)
  cmake_parse_arguments(T "WIDGETS" "LABEL" "LINKS;DEPENDS" ${ARGN})
  set(_main vantorel_test_main)
  if(T_WIDGETS)
    set(_main vantorel_test_main_widgets)
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${DIR}/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${DIR}/support/*.cpp)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    vantorel_test_labels(_labels ${_n} ${T_LABEL} ${VANTOREL_THREADED_TESTS})
    if(NOT _labels)
      continue()
    endif()
    set(_folder_support)
    if(_support)
      set(_folder_support ${T_LABEL}_test_support)
      if(NOT TARGET ${_folder_support})
        add_library(${_folder_support} STATIC ${_support})
        target_link_libraries(${_folder_support} PUBLIC ${T_LINKS} vantorel_test_support)
        target_include_directories(${_folder_support} PUBLIC ${CMAKE_SOURCE_DIR}/tests ${DIR})
        vantorel_test_definitions(${_folder_support})
      endif()
    endif()
    set(_exe ${T_LABEL}_${_n})
    add_executable(${_exe} ${_t})
    if(T_DEPENDS)
      add_dependencies(${_exe} ${T_DEPENDS})
    endif()
    target_link_libraries(${_exe} PRIVATE ${_folder_support} ${T_LINKS} vantorel_test_support ${_main})
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${DIR})
    vantorel_test_definitions(${_exe})
    vantorel_add_test(${_exe} "${_labels}" ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

function(vantorel_test_definitions TARGET)
  target_compile_definitions(${TARGET} PRIVATE
    VANTOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VANTOREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()
