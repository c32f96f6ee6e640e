# Fails when the committed settings reference differs from what the settings table makes.
# Run by CTest with -DREFERENCE_TOOL=<program> -DCOMMITTED=<docs/settings.md> -DMADE=<scratch file>.
execute_process(COMMAND ${REFERENCE_TOOL} OUTPUT_FILE ${MADE} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${REFERENCE_TOOL} failed: ${result}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${MADE} ${COMMITTED}
                RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "docs/settings.md does not match the settings table. Regenerate it with\n"
                        "  cmake --build <build folder> --target update_settings_reference\n"
                        "and commit it.")
endif()
