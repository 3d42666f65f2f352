# Run by cpack's External generator on the Windows build's staged files:
# makes stagger-VERSION-win32.msi with wixl from windows/stagger.wxs.
#
# The same files give the same bytes: wixl dates the package with the clock
# and gives it a random package code, so it runs with the clock stopped at
# SOURCE_DATE_EPOCH (faketime -f: a plain date only starts the clock there,
# and a slow run would date the package a second later), and msibuild then
# sets a package code drawn from the version and the packed files.
#
# The product code is drawn from them too. Windows Installer takes a package
# of an installed product code for that product, and one of an installed
# package code for that very package: a rebuilt version with other files
# would report success and leave the old ones. Drawn from the files, each
# version and each set of files is its own product, which the upgrade code
# ties to the others, and the upgrade replaces an installed product of the
# same version as it does an older one.
foreach(tool WIXL MSIBUILD FAKETIME)
    if(NOT CPACK_STAGGER_${tool})
        message(FATAL_ERROR "The .msi needs wixl, msibuild and faketime (packages wixl, msitools and faketime; "
                            "scripts/install-deps test installs them)")
    endif()
endforeach()
set(upgrade_code A517503C-6E88-418F-BDD7-9903A2102EEE)
# What is packed: every file's path and bytes, the package's description and
# its maker.
file(GLOB_RECURSE packed RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT packed)
set(contents "")
foreach(path IN LISTS packed)
    file(SHA256 ${CPACK_TEMPORARY_DIRECTORY}/${path} digest)
    string(APPEND contents "${path} ${digest}\n")
endforeach()
file(SHA256 ${CPACK_STAGGER_WXS} digest)
string(APPEND contents "wxs ${digest}\nvendor ${CPACK_PACKAGE_VENDOR}\n")
string(SHA256 contents_digest "${contents}")
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${CPACK_PACKAGE_VERSION} ${contents_digest}"
       TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${CPACK_PACKAGE_VERSION} ${contents_digest}"
       TYPE SHA1 UPPER)
set(ENV{SOURCE_DATE_EPOCH} ${CPACK_STAGGER_SOURCE_DATE_EPOCH})
string(TIMESTAMP stopped_clock "%Y-%m-%d %H:%M:%S" UTC)

get_filename_component(out_dir ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)
set(msi ${out_dir}/${CPACK_PACKAGE_FILE_NAME}.msi)
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_STAGGER_FAKETIME} -f ${stopped_clock}
            ${CPACK_STAGGER_WIXL} -a x86 -o ${msi} -D Version=${CPACK_PACKAGE_VERSION} -D ProductCode=${product_code}
            -D "Manufacturer=${CPACK_PACKAGE_VENDOR}" ${CPACK_STAGGER_WXS}
    WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
# msibuild gives it its package code; and wixl's major upgrade, which finds
# only older versions, is made to find the same version too (512: the
# version given is the highest found; 1: the features chosen are kept), as
# WiX's AllowSameVersionUpgrades does.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${CPACK_STAGGER_FAKETIME} -f ${stopped_clock}
            ${CPACK_STAGGER_MSIBUILD} ${msi}
            -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'"
            -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{${upgrade_code}}', '${CPACK_PACKAGE_VERSION}', 513, 'WIX_UPGRADE_DETECTED')"
            -s "stagger ${CPACK_PACKAGE_VERSION}" "${CPACK_PACKAGE_VENDOR}" "Intel;1033" "{${package_code}}"
    COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
