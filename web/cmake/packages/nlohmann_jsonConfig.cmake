# nlohmann/json for the web build: Debian's headers, staged in the libraries' cache.
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${TAPSTRIKE_WEB_DEPS}/include")
endif()
