# The plug-in itself. juce_add_plugin makes "Tonegraft" a static library holding
# our code and JUCE's modules (compiled once); the VST3 and Standalone wrappers and
# the tests all link that one library.
juce_add_plugin(Tonegraft
    PRODUCT_NAME                "Tonegraft"
    COMPANY_NAME                "Velmora"
    VERSION                     "${PROJECT_VERSION}"
    PLUGIN_MANUFACTURER_CODE    Velm
    PLUGIN_CODE                 Vtgf
    FORMATS                     VST3 Standalone
    VST3_CATEGORIES             Fx Analyzer EQ
    IS_SYNTH                    FALSE
    NEEDS_MIDI_INPUT            FALSE
    NEEDS_MIDI_OUTPUT           FALSE
    IS_MIDI_EFFECT              FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD     FALSE)

target_compile_definitions(Tonegraft
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        ${TONEGRAFT_JUCE_UNUSED_FEATURES})

# JUCE's headers are third-party code: include them as system headers so that our
# warning flags do not apply to them.
target_include_directories(Tonegraft SYSTEM PRIVATE "${JUCE_MODULES_DIR}")

target_include_directories(Tonegraft PRIVATE "${PROJECT_SOURCE_DIR}")

target_link_libraries(Tonegraft
    PRIVATE
        TonegraftResources
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        tonegraft_fft
        juce::juce_recommended_config_flags)

tonegraft_link_image_libraries(Tonegraft)

tonegraft_juce_interface(TonegraftShared Tonegraft)

# The standard library's templates keep default visibility whatever the compiler is told, so
# on Linux the module's exports are listed for the linker: its three entry points only.
# (Windows exports exactly what the VST3 wrapper marks for export.)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(exportList "${CMAKE_CURRENT_LIST_DIR}/vst3-exports.map")
    target_link_options(Tonegraft_VST3 PRIVATE "LINKER:--version-script=${exportList}")
    set_property(TARGET Tonegraft_VST3 APPEND PROPERTY LINK_DEPENDS "${exportList}")
endif()
