# CLI11, which only stagger-plan uses. Sets CLI11_FOUND and, when found, the
# target CLI11::CLI11.
if(CMAKE_CROSSCOMPILING)
    # CLI11 is header-only, so the build machine's copy serves every target;
    # it is linked into a directory of its own, away from the build machine's
    # C headers.
    find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
    if(CLI11_INCLUDE_DIR)
        file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/cli11)
        file(CREATE_LINK ${CLI11_INCLUDE_DIR}/CLI ${CMAKE_BINARY_DIR}/cli11/CLI SYMBOLIC)
        add_library(CLI11::CLI11 INTERFACE IMPORTED)
        target_include_directories(CLI11::CLI11 INTERFACE ${CMAKE_BINARY_DIR}/cli11)
        set(CLI11_FOUND TRUE)
    endif()
else()
    find_package(CLI11 CONFIG QUIET)
endif()
