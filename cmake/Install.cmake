# cmake --install build --prefix P: the programs, the app's resources in a folder of their own, what a
# desktop needs to list the app (its entry, icons at every size the theme asks for, the software
# centre's description), the manual pages and the shell completions. Two components, which are also
# the two .deb packages: "lumora" (the app) and "lumora-server".

configure_file(${PROJECT_SOURCE_DIR}/data/lumora.desktop.in ${PROJECT_BINARY_DIR}/data/${LUMORA_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/lumora.metainfo.xml.in ${PROJECT_BINARY_DIR}/data/${LUMORA_APP_ID}.metainfo.xml
               @ONLY)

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
install(FILES data/man/lumora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lumora)
install(FILES data/completions/lumora.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME lumora COMPONENT lumora)
install(FILES data/completions/_lumora DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT lumora)
install(FILES data/completions/lumora.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT lumora)

if(TARGET lumora-server)
  install(TARGETS lumora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lumora-server)
  install(FILES data/man/lumora-server.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lumora-server)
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
