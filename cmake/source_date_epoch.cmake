# The one date that every dated thing in the packages carries (file times in
# the archives, the changelog entry), so that two builds of a commit give the
# same bytes: SOURCE_DATE_EPOCH when it is set, else the commit's date, else
# (outside git) a fixed date. Sets STAGGER_SOURCE_DATE_EPOCH.
set(STAGGER_SOURCE_DATE_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(STAGGER_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    find_package(Git QUIET)
    if(GIT_FOUND)
        # Only this project's own history: a copy of the sources unpacked
        # inside some other repository must not take that one's date.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel --absolute-git-dir
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE git_dirs OUTPUT_STRIP_TRAILING_WHITESPACE
                        RESULT_VARIABLE git_status ERROR_QUIET)
        string(REPLACE "\n" ";" git_dirs "${git_dirs}")
        list(LENGTH git_dirs git_dir_count)
        if(git_status EQUAL 0 AND git_dir_count EQUAL 2)
            list(GET git_dirs 0 git_top)
            list(GET git_dirs 1 git_dir)
            file(REAL_PATH ${git_top} git_top)
            file(REAL_PATH ${PROJECT_SOURCE_DIR} source_dir)
            if(git_top STREQUAL source_dir)
                execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                                OUTPUT_VARIABLE STAGGER_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                                ERROR_QUIET)
                # A new commit or checkout changes the date: configure again then.
                if(EXISTS ${git_dir}/logs/HEAD)
                    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
                endif()
            endif()
        endif()
    endif()
endif()
if(NOT STAGGER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    set(STAGGER_SOURCE_DATE_EPOCH 1797724800) # 2026-12-20T00:00:00Z, the first release
endif()
