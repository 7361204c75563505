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

# One test executable per *_test.cpp file; gtest cases become ctest entries.
function(vantorel_tests DIR)
  cmake_parse_arguments(T "" "LABEL" "LINKS" ${ARGN})
  # Sanitizer trees build only some folders' tests.
  if(VANTOREL_TEST_LABELS AND NOT T_LABEL IN_LIST VANTOREL_TEST_LABELS)
    return()
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${DIR}/*_test.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${DIR}/support/*.cpp)
  # tests_<label>: builds every test of the folder (the sanitizer runs build
  # only these).
  if(NOT TARGET tests_${T_LABEL})
    add_custom_target(tests_${T_LABEL})
  endif()
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_exe ${T_LABEL}_${_n})
    add_executable(${_exe} ${_t} ${_support})
    add_dependencies(tests_${T_LABEL} ${_exe})
    target_link_libraries(${_exe} PRIVATE ${T_LINKS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${_exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${DIR})
    target_compile_definitions(${_exe} PRIVATE
      VANTOREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      VANTOREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${_exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${T_LABEL}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
