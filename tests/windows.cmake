# Tests of the Windows build, run under Wine from the build machine.
if(NOT WINE_PROGRAM)
    if("$ENV{CI}" STREQUAL "true")
        message(FATAL_ERROR "The Windows tests must run here, but wine is missing (packages wine and wine32)")
    endif()
    message(WARNING "Windows tests skipped: wine is missing (packages wine and wine32)")
    return()
endif()

# The native command and planner, for the checks that both builds draw alike:
# those of the native build that runs this suite, or, for a win32 build on
# its own, a native build of the same sources made inside this one.
set(STAGGER_NATIVE_STAGGER "" CACHE FILEPATH "The native stagger the Windows suite compares with")
set(STAGGER_NATIVE_STAGGER_PLAN "" CACHE FILEPATH "The native stagger-plan the Windows suite compares with")
if(STAGGER_NATIVE_STAGGER)
    set(native_stagger ${STAGGER_NATIVE_STAGGER})
    set(native_stagger_plan ${STAGGER_NATIVE_STAGGER_PLAN})
else()
    include(ExternalProject)
    ExternalProject_Add(native_stagger
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/native
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/native/stagger)
    add_dependencies(unit_tests native_stagger)
    set(native_stagger ${CMAKE_BINARY_DIR}/native/stagger)
    set(native_stagger_plan ${CMAKE_BINARY_DIR}/native/stagger-plan)
endif()

# One Wine prefix in the build tree, made once: Wine's first start is slow.
# And one Wine server for the whole suite, started persistent once the prefix
# is ready: a server that stops when its last program ends can be stopping
# just as the next program starts, which then fails ("wine client error:0:
# recvmsg: Connection reset by peer").
find_program(WINESERVER_PROGRAM wineserver)
if(NOT WINESERVER_PROGRAM)
    message(FATAL_ERROR "wine is installed but wineserver is not: reinstall wine")
endif()
# The suite runs in a 32-bit prefix, and where the 64-bit Wine is, again in a
# 64-bit one, with the same 32-bit programs, as 64-bit Windows runs them
# (and its tests' names end in _win64).
find_program(WINE64_LOADER wine64 PATHS /usr/lib/wine /usr/lib64/wine)
set(wine_arches win32)
if(WINE64_LOADER)
    list(APPEND wine_arches win64)
elseif("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "The Windows tests must run in a 64-bit prefix too, but the 64-bit Wine is missing (package wine64)")
else()
    message(WARNING "The Windows tests run in a 32-bit prefix only: the 64-bit Wine is missing (package wine64)")
endif()
set(wine_prefix_script [[
    [ -f "$WINEPREFIX/system.reg" ] || "$WINE" wineboot --init ||
        { echo "Wine failed: wineboot could not make the prefix $WINEPREFIX"; exit 1; }
    "$WINESERVER" -k 2>/dev/null
    "$WINESERVER" -w
    # The server, and Wine's own services that the first program would
    # otherwise start, keep whatever output they are given open: none, so
    # that ctest does not wait for them.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || { echo "Wine failed: the server of $WINEPREFIX did not start"; exit 1; }
    "$WINE" wineboot </dev/null >/dev/null 2>&1 || { echo "Wine failed: Wine's services did not start"; exit 1; }]])

# The unit tests, run through Wine as the cross-compiling emulator, and the
# end-to-end cases.
set(e2e_cases usage announce wait name_cut machine_name same_draw clock_2038 imports options_as_bounds resources
    logon_script)
if(STAGGER_PLAN)
    add_executable(plan_tests ${plan_test_sources})
    target_include_directories(plan_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(plan_tests PRIVATE stagger_plan_core stagger_options GTest::gtest_main)
    # A program that holds a file open, as an editor may.
    add_executable(hold_file hold_file.cpp)
    target_link_libraries(hold_file PRIVATE stagger_options)
    set(hold_file_exe $<TARGET_FILE:hold_file>)
    # A program that starts another with a command line no shell can type.
    add_executable(wide_command wide_command.cpp)
    target_link_libraries(wide_command PRIVATE stagger_options shell32)
    set(wide_command_exe $<TARGET_FILE:wide_command>)
    set(plan_exe $<TARGET_FILE:stagger-plan>)
    list(APPEND e2e_cases plan plan_console plan_svg long_computer_name names_windows code_page computer_name
         windows_exports console file_names map_lookup user_name)
    # The .msi, installed, upgraded and removed by Wine's msiexec.
    find_program(MSIINFO_PROGRAM msiinfo)
    if(CPACK_STAGGER_WIXL AND CPACK_STAGGER_MSIBUILD AND CPACK_STAGGER_FAKETIME AND MSIINFO_PROGRAM)
        set(test_msi ON)
    elseif("$ENV{CI}" STREQUAL "true")
        message(FATAL_ERROR "The .msi must be tested here, but wixl, msitools or faketime is missing")
    else()
        message(WARNING "The .msi is not tested: wixl, msitools or faketime is missing "
                        "(scripts/install-deps test installs them)")
    endif()
endif()

foreach(arch IN LISTS wine_arches)
    set(suffix "")
    if(NOT arch STREQUAL win32)
        set(suffix _${arch})
    endif()
    set(wine_env
        WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix${suffix}
        WINEARCH=${arch}
        WINESERVER=${WINESERVER_PROGRAM}
        WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml=
        WINE=${WINE_PROGRAM})
    add_test(NAME wine_prefix${suffix} COMMAND sh -c "${wine_prefix_script}")
    add_test(NAME wine_stop${suffix} COMMAND sh -c [["$WINESERVER" -k || true]])
    set_tests_properties(wine_prefix${suffix} PROPERTIES FIXTURES_SETUP wine${suffix} ENVIRONMENT "${wine_env}")
    set_tests_properties(wine_stop${suffix} PROPERTIES FIXTURES_CLEANUP wine${suffix} ENVIRONMENT "${wine_env}")

    add_test(NAME unit_tests${suffix} COMMAND unit_tests)
    set(wine_tests unit_tests${suffix})
    if(STAGGER_PLAN)
        add_test(NAME plan_tests${suffix} COMMAND plan_tests)
        add_test(NAME save_file_tests${suffix} COMMAND save_file_tests)
        list(APPEND wine_tests plan_tests${suffix} save_file_tests${suffix})
    endif()
    foreach(case IN LISTS e2e_cases)
        add_test(NAME e2e_${case}${suffix} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_e2e.sh ${case})
        list(APPEND wine_tests e2e_${case}${suffix})
    endforeach()
    if(STAGGER_PLAN)
        add_test(NAME zip_package${suffix} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh zip
                                                   ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
        list(APPEND wine_tests zip_package${suffix})
    endif()
    if(test_msi)
        add_test(NAME msi_package${suffix} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh msi
                                                   ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
        list(APPEND wine_tests msi_package${suffix})
    endif()

    set_tests_properties(e2e_wait${suffix} PROPERTIES RUN_SERIAL TRUE)
    set_tests_properties(${wine_tests} PROPERTIES
        FIXTURES_REQUIRED wine${suffix}
        ENVIRONMENT "${wine_env};STAGGER_EXE=$<TARGET_FILE:stagger>;STAGGER_PLAN_EXE=${plan_exe};HOLD_FILE_EXE=${hold_file_exe};WIDE_COMMAND_EXE=${wide_command_exe};STAGGER_NATIVE=${native_stagger};STAGGER_PLAN_NATIVE=${native_stagger_plan};STAGGER_VERSION=${PROJECT_VERSION};OBJDUMP=${CMAKE_OBJDUMP};OBJCOPY=${CMAKE_OBJCOPY}")
endforeach()
