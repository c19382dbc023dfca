# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# cmake --install build --prefix P: the programs, the app's resources in a folder of their own, what a
# desktop needs to list the app (its entry, icons at every size the theme asks for, the software
# centre's description), the manual pages and the shell completions. Two components, which are also
# the two .deb packages: "lumora" (the app) and "lumora-server".

configure_file(${PROJECT_SOURCE_DIR}/data/lumora.desktop.in ${PROJECT_BINARY_DIR}/data/${LUMORA_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/lumora.metainfo.xml.in ${PROJECT_BINARY_DIR}/data/${LUMORA_APP_ID}.metainfo.xml
               @ONLY)

# Manual pages and the packages' changelogs are installed compressed, as distributions keep them.
function(lumora_gzipped source out)
  get_filename_component(name ${source} NAME)
  set(gz ${PROJECT_BINARY_DIR}/gz/${name}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/gz
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${source} > ${gz} DEPENDS ${PROJECT_SOURCE_DIR}/${source}
                     VERBATIM)
  set(${out} ${gz} PARENT_SCOPE)
endfunction()
lumora_gzipped(data/man/lumora.1 LUMORA_MAN_APP)
lumora_gzipped(data/man/lumora-server.1 LUMORA_MAN_SERVER)
lumora_gzipped(data/debian/changelog LUMORA_CHANGELOG)
add_custom_target(lumora_gzipped_docs ALL DEPENDS ${LUMORA_MAN_APP} ${LUMORA_MAN_SERVER} ${LUMORA_CHANGELOG})

install(TARGETS lumora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumora)
install(DIRECTORY assets/ DESTINATION ${LUMORA_INSTALL_ASSETS_DIR} COMPONENT lumora)
install(FILES ${PROJECT_BINARY_DIR}/data/${LUMORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT lumora)
install(FILES ${PROJECT_BINARY_DIR}/data/${LUMORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT lumora)
foreach(size 48 128 256)
  install(FILES assets/Icons/lumora-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${LUMORA_APP_ID}.png COMPONENT lumora)
endforeach()
install(FILES assets/Icons/lumora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${LUMORA_APP_ID}.svg COMPONENT lumora)
install(FILES ${LUMORA_MAN_APP} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lumora)
install(FILES data/completions/lumora.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME lumora COMPONENT lumora)
install(FILES data/completions/_lumora DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT lumora)
install(FILES data/completions/lumora.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT lumora)

if(TARGET lumora-server)
  install(TARGETS lumora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumora-server)
  install(FILES ${LUMORA_MAN_SERVER} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lumora-server)
  install(FILES data/completions/lumora-server.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME lumora-server COMPONENT lumora-server)
  install(FILES data/completions/_lumora-server DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
          COMPONENT lumora-server)
  install(FILES data/completions/lumora-server.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
          COMPONENT lumora-server)
  # The package's own service: one process on SQLite in its state directory, as the system user the
  # package makes. The deployment of several processes on PostgreSQL is deploy/'s.
  configure_file(${PROJECT_SOURCE_DIR}/data/lumora-server.service.in ${PROJECT_BINARY_DIR}/data/lumora-server.service
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/data/lumora-server.service DESTINATION lib/systemd/system
          COMPONENT lumora-server EXCLUDE_FROM_ALL)
endif()

# What a Debian package carries beside its files: the licence and the changelog, only in the packages.
foreach(component lumora lumora-server)
  install(FILES data/debian/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} COMPONENT ${component}
          EXCLUDE_FROM_ALL)
  install(FILES ${LUMORA_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${component} COMPONENT ${component}
          EXCLUDE_FROM_ALL)
endforeach()
