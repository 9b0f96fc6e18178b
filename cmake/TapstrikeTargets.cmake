# Helpers that keep every layer's CMakeLists short: a library is the .cpp files of its folders,
# a test executable is the .cpp files of its test folders, both with the project's warnings.

function(tapstrike_optional_subdirectory dir)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
        add_subdirectory(${dir})
    endif()
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
function(tapstrike_add_module_subdirectories)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
         "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}"
           AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

function(tapstrike_warnings target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        if(TAPSTRIKE_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    if(TAPSTRIKE_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# tapstrike_library(NAME DIRS dir... [DEPS target...] [PRIVATE_DEPS target...])
# Builds a static library from the .cpp files directly inside each DIR (relative to the project
# root). Include paths are rooted at the project, so code includes "engine/scene/scene_object.h".
function(tapstrike_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PRIVATE_DEPS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        # A folder whose sources are still to come: headers only, so dependents still configure.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    tapstrike_warnings(${name})
    if(TAPSTRIKE_SANITIZE)
        target_link_options(${name} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()

# tapstrike_test(NAME DIRS dir... DEPS target... [ENVIRONMENT VAR=value...])
# One GoogleTest executable from the .cpp files of DIRS; each test case becomes a ctest test.
function(tapstrike_test name)
    cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "DIRS;DEPS;ENVIRONMENT" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        message(STATUS "${name}: no test sources yet, skipped")
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_definitions(${name} PRIVATE
        TAPSTRIKE_CONTENT_DIR="${TAPSTRIKE_CONTENT_DIR}"
        TAPSTRIKE_TEST_DATA_DIR="${TAPSTRIKE_TEST_DATA_DIR}")
    tapstrike_warnings(${name})
    # A test's own code needs no full optimisation nor full debug tables (the code under test,
    # in its libraries, keeps them): about a fifth of the release build's compile time.
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1 -g1>)
    set(properties)
    if(ARG_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${ARG_ENVIRONMENT}")
    endif()
    if(ARG_RESOURCE_LOCK)  # tests holding the same lock never run at the same time
        list(APPEND properties RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
    endif()
    if(properties)
        set(properties PROPERTIES ${properties})
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" ${properties})
endfunction()

# tapstrike_game_folder(NAME DIRS dir... DEPS target...)
# A game folder's library, plus its link check: the folder's objects linked alone into a shared
# object against DEPS with --no-undefined, so that a call into a folder that is not among its
# dependencies (a folder above it) fails the build instead of linking by luck of the link line.
# Sanitizer builds skip the check (their runtime is resolved only in executables), and so does
# the web build (wasm has no shared objects).
function(tapstrike_game_folder name)
    cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
    tapstrike_library(${name} DIRS ${ARG_DIRS} DEPS ${ARG_DEPS})
    if(TAPSTRIKE_SANITIZE OR EMSCRIPTEN OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        return()
    endif()
    get_target_property(kind ${name} TYPE)
    if(NOT kind STREQUAL "STATIC_LIBRARY")
        return()
    endif()
    add_library(${name}_link_check SHARED $<TARGET_OBJECTS:${name}>)
    target_link_libraries(${name}_link_check PRIVATE ${ARG_DEPS})
    target_link_options(${name}_link_check PRIVATE -Wl,--no-undefined)
endfunction()
