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
  # The document and widget suites load the composition module and plug-ins.
  if(name STREQUAL "document" OR name STREQUAL "ui")
    qm_link_for_modules(qm_tests_${name})
  endif()
  if(name STREQUAL "ui")
    # The OpenGL window suites need a real X server: each of their tests starts a private Xvfb
    # (the test main does), so they run, in parallel, wherever the others run.
    set(x_suites "WindowGL*:LibraryPreviewGL*")
    gtest_discover_tests(qm_tests_${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${x_suites}"
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(qm_tests_${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${x_suites}"
                         PROPERTIES ENVIRONMENT "QM_TEST_X_SERVER=1" TIMEOUT 300)
  else()
    gtest_discover_tests(qm_tests_${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# A program that loads the composition module: it exports its symbols and carries every object of
# every layer, since the module uses the program's classes instead of copies of its own.
function(qm_link_for_modules target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  set(archives "")
  foreach(layer ${QM_LAYERS})
    get_target_property(type qm_${layer} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      string(APPEND archives " $<TARGET_FILE:qm_${layer}>")
      target_link_libraries(${target} PRIVATE qm_${layer})
    endif()
  endforeach()
  target_link_options(${target} PRIVATE "SHELL:-Wl,--whole-archive${archives} -Wl,--no-whole-archive")
  if(TARGET QMQuartzCode)
    add_dependencies(${target} QMQuartzCode)
  endif()
endfunction()
