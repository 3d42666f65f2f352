# Tests of the Windows build, run under Wine from the build machine.
if(NOT WINE_PROGRAM)
    if("$ENV{CI}" STREQUAL "true")
        message(FATAL_ERROR "The Windows tests must run here, but wine is missing (packages wine and wine32)")
    endif()
    message(WARNING "Windows tests skipped: wine is missing (packages wine and wine32)")
    return()
endif()

# The native command, for the check that both builds draw alike.
include(ExternalProject)
ExternalProject_Add(native_stagger
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/native
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/native/stagger)
add_dependencies(unit_tests native_stagger)

# One Wine prefix in the build tree, made once: Wine's first start is slow.
set(wine_env
    WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
    WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml=
    WINE=${WINE_PROGRAM})
add_test(NAME wine_prefix COMMAND ${WINE_PROGRAM} wineboot --init)
add_test(NAME wine_stop COMMAND sh -c "wineserver -k || true")
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_env}")
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${wine_env}")

# The unit tests, run through Wine as the cross-compiling emulator.
add_test(NAME unit_tests COMMAND unit_tests)
set(e2e_cases usage announce wait name_cut machine_name same_draw imports options_as_bounds)
set(wine_tests unit_tests)
if(STAGGER_PLAN)
    add_executable(plan_tests ${plan_test_sources})
    target_link_libraries(plan_tests PRIVATE stagger_plan_core stagger_options GTest::gtest_main)
    add_test(NAME plan_tests COMMAND plan_tests)
    list(APPEND wine_tests plan_tests)
    list(APPEND e2e_cases plan plan_svg names_windows)
endif()
foreach(case IN LISTS e2e_cases)
    add_test(NAME e2e_${case} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows_e2e.sh ${case})
endforeach()
list(TRANSFORM e2e_cases PREPEND e2e_)
if(STAGGER_PLAN)
    add_test(NAME zip_package COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/package_test.sh zip ${CMAKE_BINARY_DIR}
                                      ${PROJECT_VERSION})
    list(APPEND e2e_cases zip_package)
    set(plan_exe $<TARGET_FILE:stagger-plan>)
endif()

set_tests_properties(e2e_wait PROPERTIES RUN_SERIAL TRUE)
set_tests_properties(${wine_tests} ${e2e_cases} PROPERTIES
    FIXTURES_REQUIRED wine
    ENVIRONMENT "${wine_env};STAGGER_EXE=$<TARGET_FILE:stagger>;STAGGER_PLAN_EXE=${plan_exe};STAGGER_NATIVE=${CMAKE_BINARY_DIR}/native/stagger;OBJDUMP=${CMAKE_OBJDUMP}")
