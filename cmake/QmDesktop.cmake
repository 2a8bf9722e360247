# What the build makes besides the programs — the user's manual as PDF chapters and the icons,
# both drawn by a small build-time tool — and what `cmake --install` puts where a Linux desktop
# looks: programs, resources, the .desktop file, the MIME type, icons and man pages.
include(GNUInstallDirs)

add_executable(qm_build_resources "${PROJECT_SOURCE_DIR}/src/tools/qm_build_resources.cpp")
target_link_libraries(qm_build_resources PRIVATE Qt6::Gui)
target_compile_options(qm_build_resources PRIVATE ${QM_WARNINGS})

set(QM_MANUAL_SOURCES
  "${PROJECT_SOURCE_DIR}/resources/manual/chapter1-first-show.md"
  "${PROJECT_SOURCE_DIR}/resources/manual/chapter2-timeline.md"
  "${PROJECT_SOURCE_DIR}/resources/manual/chapter3-behaviors.md"
  "${PROJECT_SOURCE_DIR}/resources/manual/chapter4-export-preferences.md")
set(QM_MANUAL_DIR "${PROJECT_BINARY_DIR}/manual/User's Manual")
set(QM_MANUAL_PDFS "")
foreach(i RANGE 1 4)
  list(APPEND QM_MANUAL_PDFS "${QM_MANUAL_DIR}/Chapter ${i}.pdf")
endforeach()
add_custom_command(OUTPUT ${QM_MANUAL_PDFS}
  COMMAND qm_build_resources manual "${QM_MANUAL_DIR}" ${QM_MANUAL_SOURCES}
  DEPENDS qm_build_resources ${QM_MANUAL_SOURCES}
  COMMENT "Writing the user manual"
  VERBATIM)

set(QM_ICON_DIR "${PROJECT_BINARY_DIR}/icons")
add_custom_command(OUTPUT "${QM_ICON_DIR}/hicolor/scalable/apps/quillmere.svg"
  COMMAND qm_build_resources icons "${QM_ICON_DIR}"
  DEPENDS qm_build_resources
  COMMENT "Drawing the icons"
  VERBATIM)
add_custom_target(qm_desktop_resources ALL
  DEPENDS ${QM_MANUAL_PDFS} "${QM_ICON_DIR}/hicolor/scalable/apps/quillmere.svg")

# Run from the build tree, the program finds the manual the build wrote.
target_compile_definitions(qm_appservices PRIVATE QM_BUILD_MANUAL_DIR="${QM_MANUAL_DIR}")

# Installed layout: <prefix>/bin/…, <prefix>/share/quillmere/resources (media/QMResources finds
# it beside the programs).
foreach(program quillmere quillmere-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
set(QM_INSTALL_RESOURCES "${CMAKE_INSTALL_DATADIR}/quillmere/resources")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/resources/"
  DESTINATION "${QM_INSTALL_RESOURCES}"
  PATTERN "manual" EXCLUDE
  PATTERN "desktop" EXCLUDE
  PATTERN "man" EXCLUDE
  PATTERN "*.cpp" EXCLUDE)
install(FILES ${QM_MANUAL_PDFS} DESTINATION "${QM_INSTALL_RESOURCES}/User's Manual")
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/quillmere.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_SOURCE_DIR}/resources/desktop/quillmere-mime.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME quillmere.xml)
install(DIRECTORY "${QM_ICON_DIR}/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
install(FILES "${PROJECT_SOURCE_DIR}/resources/man/quillmere.1" "${PROJECT_SOURCE_DIR}/resources/man/quillmere-cli.1"
  DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
# The MIME database of the prefix, unless packaging into a staging folder.
install(CODE [[
  if(NOT DEFINED ENV{DESTDIR} OR "$ENV{DESTDIR}" STREQUAL "")
    find_program(QM_UPDATE_MIME update-mime-database)
    if(QM_UPDATE_MIME)
      execute_process(COMMAND "${QM_UPDATE_MIME}" "${CMAKE_INSTALL_PREFIX}/share/mime")
    endif()
  endif()
]])
