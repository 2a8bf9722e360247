# One static library per layer, built from every source in src/<layer>/ (and its sub-folders
# that are not separate modules). A layer with no sources yet becomes an interface library, so
# later layers can name it before it has code.
set(QM_LAYERS "" CACHE INTERNAL "")

function(qm_add_layer name)
  cmake_parse_arguments(L "" "" "DEPS" ${ARGN})
  set(dir "${PROJECT_SOURCE_DIR}/src/${name}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(qm_${name} STATIC ${srcs})
    target_include_directories(qm_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(qm_${name} PUBLIC ${L_DEPS})
    target_compile_options(qm_${name} PRIVATE ${QM_WARNINGS})
    set_target_properties(qm_${name} PROPERTIES AUTOMOC ON POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(qm_${name} INTERFACE)
    target_include_directories(qm_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(qm_${name} INTERFACE ${L_DEPS})
  endif()
  set(QM_LAYERS ${QM_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# One GoogleTest program per layer from tests/<layer>/*.cpp.
function(qm_add_layer_tests name)
  set(dir "${PROJECT_SOURCE_DIR}/tests/${name}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(qm_tests_${name} ${srcs})
  # Widget layers need a widget application in their test main.
  if(name STREQUAL "ui" OR name STREQUAL "app")
    set(testmain qm_testmain_gui)
  else()
    set(testmain qm_testmain)
  endif()
  target_link_libraries(qm_tests_${name} PRIVATE qm_${name} qm_testsupport ${testmain} GTest::gtest GTest::gmock)
  target_compile_options(qm_tests_${name} PRIVATE ${QM_WARNINGS})
  target_compile_definitions(qm_tests_${name} PRIVATE QM_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
                             QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(qm_tests_${name} PROPERTIES AUTOMOC ON)
  gtest_discover_tests(qm_tests_${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
