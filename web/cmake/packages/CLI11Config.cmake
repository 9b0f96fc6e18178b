# CLI11 for the web build: Debian's headers, staged in the libraries' cache.
if(NOT TARGET CLI11::CLI11)
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    set_target_properties(CLI11::CLI11 PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${TAPSTRIKE_WEB_DEPS}/include")
endif()
set(CLI11_FOUND TRUE)
