# Run by cpack once it has made the Windows zip: writes the zip again from the
# same files, in name order, each dated with the build tree's
# SOURCE_DATE_EPOCH, and without the builder's user and group (zip -X), so
# that any build of a commit gives the same bytes.
find_program(ZIP_PROGRAM zip)
if(NOT ZIP_PROGRAM)
    message(FATAL_ERROR "Writing the zip needs zip (package zip)")
endif()
get_filename_component(parent ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
file(GLOB_RECURSE files RELATIVE ${parent} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT files)
execute_process(COMMAND touch -d @${CPACK_STAGGER_SOURCE_DATE_EPOCH} ${files} WORKING_DIRECTORY ${parent}
                COMMAND_ERROR_IS_FATAL ANY)
# The other generators' packages (the .msi) are left as they are.
list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.zip$")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    file(REMOVE ${package})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP_PROGRAM} -X -D -q ${package} ${files}
                    WORKING_DIRECTORY ${parent} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
