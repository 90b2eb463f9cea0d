# -DTONEGRAFT_SANITIZE=address,undefined or -DTONEGRAFT_SANITIZE=thread builds
# everything, JUCE included, with that sanitizer.
set(TONEGRAFT_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined | thread)")
if(TONEGRAFT_SANITIZE)
    add_compile_options(-fsanitize=${TONEGRAFT_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${TONEGRAFT_SANITIZE})
    if(TONEGRAFT_SANITIZE MATCHES "undefined")
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()
