# vextil_link_audio_layer(<target> real|fake)
# The audio engine calls the functions of audio/Bass.h and leaves them to be provided: the libraries above it
# (engine, windows, title, start-up) link no layer, and every program and test binary chooses one here, the real
# layer (vextil_bass) or the recording fake (vextil_bass_fake). The choice is the binary's VEXTIL_AUDIO_LAYER
# property; the engine links "the chosen layer" (vextil_audio_layer), which reads that property, so the layer is
# placed after the engine on the link line wherever the binary names it. A binary that reaches both layers, or
# one whose property disagrees with the layer it links, stops the generate step; one that links the engine and
# chooses none fails to link on the missing library -lno_audio_layer_chosen__see_vextil_link_audio_layer.
function(vextil_link_audio_layer target layer)
  if(layer STREQUAL "real")
    set(library vextil_bass)
  elseif(layer STREQUAL "fake")
    set(library vextil_bass_fake)
  else()
    message(FATAL_ERROR "vextil_link_audio_layer(${target} ${layer}): the layer is real or fake")
  endif()
  get_target_property(chosen ${target} VEXTIL_AUDIO_LAYER)
  if(chosen AND NOT chosen STREQUAL layer)
    message(FATAL_ERROR "${target} already has the ${chosen} audio layer; a binary holds one layer")
  endif()
  set_target_properties(${target} PROPERTIES VEXTIL_AUDIO_LAYER ${layer})
  target_link_libraries(${target} PRIVATE ${library})
endfunction()
