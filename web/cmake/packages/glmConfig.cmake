# GLM for the web build: Debian's headers, staged in the libraries' cache.
if(NOT TARGET glm::glm)
    add_library(glm::glm INTERFACE IMPORTED)
    set_target_properties(glm::glm PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${TAPSTRIKE_WEB_DEPS}/include")
endif()
