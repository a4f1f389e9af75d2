# What `cmake --install` puts where Debian users look: the program in bin/,
# KEXEC.COM in lib/kaldro/ (kaldro looks for it in ../lib/kaldro from its
# own folder), the man page, the documents, the DOS program with its read-me
# and the demo games folder; and the DOS archive, `dos_zip`.
include(GNUInstallDirs)

install(TARGETS kaldro RUNTIME DESTINATION bin)
install(FILES docs/kaldro.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES debian/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The stand-ins only print what they were given, so the folder can be read-only.
install(DIRECTORY demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kaldro/demo
    FILE_PERMISSIONS OWNER_READ GROUP_READ WORLD_READ
    DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    PATTERN "*.EXE" PERMISSIONS OWNER_READ OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# KALDRO.TXT, the DOS program's read-me, with DOS's CR LF line ends.
file(READ ${CMAKE_SOURCE_DIR}/docs/KALDRO.TXT dos_readme)
string(REPLACE "\n" "\r\n" dos_readme "${dos_readme}")
file(WRITE ${CMAKE_BINARY_DIR}/KALDRO.TXT "${dos_readme}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/KALDRO.TXT)

if(KALDRO_DOS_COMPILES OR NOT KALDRO_BUILD_DOS_PROGRAMS)
    install(FILES ${KALDRO_DOS_BUILD}/KEXEC.COM DESTINATION lib/kaldro)
    install(FILES ${KALDRO_DOS_BUILD}/KALDRO.COM ${CMAKE_BINARY_DIR}/KALDRO.TXT
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kaldro/dos)

    # kaldro-VERSION-dos.zip: what a DOS user copies to the DOS machine, with
    # a DEMO folder to try the launcher in: the stand-in game STANDIN.COM
    # under each name the Linux demo folder has (a .COM image loads under an
    # .EXE name too: DOS goes by the file's first bytes).
    set(zip ${CMAKE_BINARY_DIR}/kaldro-${PROJECT_VERSION}-dos.zip)
    set(zip_folder ${CMAKE_BINARY_DIR}/dos_zip)
    file(GLOB demo_programs RELATIVE ${CMAKE_SOURCE_DIR}/demo CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/demo/*.EXE ${CMAKE_SOURCE_DIR}/demo/*.COM)
    set(copy_stand_ins "")
    foreach(program IN LISTS demo_programs)
        list(APPEND copy_stand_ins COMMAND ${CMAKE_COMMAND} -E copy ${KALDRO_DOS_BUILD}/STANDIN.COM
            ${zip_folder}/DEMO/${program})
    endforeach()
    add_custom_command(OUTPUT ${zip}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_folder}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_folder}/DEMO
        COMMAND ${CMAKE_COMMAND} -E copy ${KALDRO_DOS_BUILD}/KALDRO.COM ${CMAKE_BINARY_DIR}/KALDRO.TXT ${zip_folder}
        ${copy_stand_ins}
        COMMAND ${CMAKE_COMMAND} -E chdir ${zip_folder} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip
            KALDRO.COM KALDRO.TXT DEMO
        DEPENDS ${KALDRO_DOS_BUILD}/KALDRO.COM ${KALDRO_DOS_BUILD}/STANDIN.COM ${CMAKE_BINARY_DIR}/KALDRO.TXT
        COMMENT "Packing kaldro-${PROJECT_VERSION}-dos.zip")
    add_custom_target(dos_zip ALL DEPENDS ${zip})
    if(TARGET dos_programs)
        add_dependencies(dos_zip dos_programs)
    endif()
endif()
