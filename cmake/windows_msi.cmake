# Run by cpack's External generator on the Windows build's staged files:
# makes stagger-VERSION-win32.msi with wixl from windows/stagger.wxs.
#
# The same files give the same bytes: wixl dates the package with the clock
# and gives it a random package code, so it runs with the clock stopped at
# SOURCE_DATE_EPOCH (faketime), and msibuild then sets a package code drawn
# from the version. The product code is drawn from the version too: each
# version is its own product, which the upgrade code ties to the others.
foreach(tool WIXL MSIBUILD FAKETIME)
    if(NOT CPACK_STAGGER_${tool})
        message(FATAL_ERROR "The .msi needs wixl, msibuild and faketime (packages wixl, msitools and faketime; "
                            "scripts/install-deps test installs them)")
    endif()
endforeach()
set(upgrade_code A517503C-6E88-418F-BDD7-9903A2102EEE)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${CPACK_PACKAGE_VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${CPACK_PACKAGE_VERSION}" TYPE SHA1 UPPER)
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_STAGGER_SOURCE_DATE_EPOCH})
string(TIMESTAMP stopped_clock "%Y-%m-%d %H:%M:%S" UTC)

get_filename_component(out_dir ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
set(msi ${out_dir}/${CPACK_PACKAGE_FILE_NAME}.msi)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_STAGGER_FAKETIME} ${stopped_clock}
            ${CPACK_STAGGER_WIXL} -a x86 -o ${msi} -D Version=${CPACK_PACKAGE_VERSION} -D ProductCode=${product_code}
            -D "Manufacturer=${CPACK_PACKAGE_VENDOR}" ${CPACK_STAGGER_WXS}
    WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_STAGGER_FAKETIME} ${stopped_clock}
            ${CPACK_STAGGER_MSIBUILD} ${msi} -s "stagger ${CPACK_PACKAGE_VERSION}" "${CPACK_PACKAGE_VENDOR}" "Intel;1033"
            "{${package_code}}"
    COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
