# What a Windows user downloads: pixtrel.exe (static, nothing to install) and a short README,
# in one zip, made by the target pixtrel_zip.
set(PIXTREL_ZIP ${CMAKE_BINARY_DIR}/pixtrel-${PROJECT_VERSION}-windows-x64.zip)
set(zip_root ${CMAKE_BINARY_DIR}/zip)
add_custom_command(
    OUTPUT ${PIXTREL_ZIP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_root}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_root}/pixtrel
    COMMAND ${CMAKE_STRIP} -o ${zip_root}/pixtrel/pixtrel.exe $<TARGET_FILE:pixtrel>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/windows/README.txt
            ${zip_root}/pixtrel/README.txt
    COMMAND ${CMAKE_COMMAND} -E chdir ${zip_root}
            ${CMAKE_COMMAND} -E tar cf ${PIXTREL_ZIP} --format=zip pixtrel
    DEPENDS pixtrel ${PROJECT_SOURCE_DIR}/data/windows/README.txt
    COMMENT "Packing ${PIXTREL_ZIP}"
    VERBATIM)
add_custom_target(pixtrel_zip ALL DEPENDS ${PIXTREL_ZIP})
