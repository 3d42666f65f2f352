# Run by cpack once it has installed the files to pack, before it packs them:
# dates every file and folder with the build tree's SOURCE_DATE_EPOCH. The
# .deb takes that date by itself; rpmbuild only lowers later dates to it, and
# files copied from the sources keep the times of their checkout.
file(GLOB_RECURSE paths LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
execute_process(COMMAND touch -h -d @${CPACK_STAGGER_SOURCE_DATE_EPOCH} ${CPACK_TEMPORARY_DIRECTORY} ${paths}
                COMMAND_ERROR_IS_FATAL ANY)
