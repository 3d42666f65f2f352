# stagger_windows_resources(TARGET DESCRIPTION): builds TARGET.exe with a
# version resource and an application manifest (windows/program.*.in), from
# the project's name, version and copyright.
function(stagger_windows_resources target description)
    set(STAGGER_RC_NAME ${target})
    set(STAGGER_RC_DESCRIPTION "${description}")
    set(STAGGER_RC_MANIFEST ${CMAKE_BINARY_DIR}/windows/${target}.manifest)
    set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/windows/program.manifest.in ${STAGGER_RC_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres reads the manifest too.
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${STAGGER_RC_MANIFEST})
endfunction()
