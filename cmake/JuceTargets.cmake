# Helpers for targets that compile JUCE's modules into a static library of their own.

# JUCE features that neither the plug-in nor our host programs use, off everywhere.
set(TONEGRAFT_JUCE_UNUSED_FEATURES
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    $<$<BOOL:${TONEGRAFT_LOG_ASSERTIONS}>:JUCE_LOG_ASSERTIONS=1>)

# Debian's JUCE decodes images with the system's libpng and libjpeg (its bundled
# copies are removed). JUCE links them for the targets it sets up on Linux; this does
# it for any other target that compiles juce_graphics, and on Windows takes the static
# MinGW builds from TONEGRAFT_MINGW_SYSROOT (zlib comes with MinGW).
function(tonegraft_link_image_libraries target)
    if(WIN32)
        find_package(PNG REQUIRED)
        find_package(JPEG REQUIRED)
        target_link_libraries(${target} PRIVATE PNG::PNG JPEG::JPEG)
    else()
        target_link_libraries(${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()

# tonegraft_juce_interface(<interface> <library>): what a test or tool needs to
# compile against <library> without building JUCE again: the library plus its
# include paths (JUCE's as system headers) and JUCE configuration.
function(tonegraft_juce_interface interface library)
    add_library(${interface} INTERFACE)
    target_link_libraries(${interface} INTERFACE ${library})
    target_include_directories(${interface} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_include_directories(${interface} SYSTEM INTERFACE
        "${JUCE_MODULES_DIR}"
        "$<FILTER:$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>,EXCLUDE,^${PROJECT_SOURCE_DIR}$>")
    target_compile_definitions(${interface} INTERFACE
        "$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>")
endfunction()
