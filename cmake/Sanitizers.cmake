# -DTONEGRAFT_SANITIZE=address,undefined or -DTONEGRAFT_SANITIZE=thread builds
# everything, JUCE included, with that sanitizer.
set(TONEGRAFT_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(TONEGRAFT_SANITIZE)
    add_compile_options(-fsanitize=${TONEGRAFT_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TONEGRAFT_SANITIZE})
    if(TONEGRAFT_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
    # ThreadSanitizer does not model fences, and GCC says so at each one. The engine's one
    # fence orders only atomics, which the sanitizer never reports.
    if(TONEGRAFT_SANITIZE MATCHES "thread" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-tsan)
    endif()
endif()
