set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Every target hides its symbols, as JUCE's own targets do: the VST3 module exports only its
# entry points, so two plug-ins in one host process never bind to each other's code.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Warnings are errors in our own sources only; JUCE's module sources are compiled
# into the same targets, so the flags go on our files, not on the targets.
set(TONEGRAFT_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wshadow=local -Werror)

function(tonegraft_own_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${TONEGRAFT_WARNING_FLAGS}")
endfunction()

# Our own plain targets (no JUCE sources in them) take the flags target-wide.
function(tonegraft_warnings target)
    target_compile_options(${target} PRIVATE ${TONEGRAFT_WARNING_FLAGS})
endfunction()
