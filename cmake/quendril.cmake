# quendril_library(name dir deps...): a library of every source directly in dir.
# A folder with no sources yet gets an interface library so the tree links.
function(quendril_library name dir)
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h
       ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# quendril_test(name dir [CORE] deps...): one GoogleTest executable of every
# test source in tests/dir, run headless. It links the libraries named and
# the test-support library only, so a library that reaches above itself fails
# to link here. CORE: the tests of a library without widgets, run with a
# QCoreApplication and without Qt Widgets.
function(quendril_test name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "CORE" "" "")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp
       ${CMAKE_SOURCE_DIR}/tests/${dir}/*.h)
  if(NOT sources)
    return()
  endif()
  if(arg_CORE)
    add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/common/coreTestMain.cpp)
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} q_testsupport GTest::gtest GTest::gmock Qt6::Test)
  else()
    add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/common/testMain.cpp)
    target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} q_testsupport GTest::gtest GTest::gmock Qt6::Test
                                          Qt6::Widgets)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QUENDRIL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUENDRIL_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/${dir}"
    QUENDRIL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1"
    TIMEOUT 600)
endfunction()
