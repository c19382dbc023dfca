# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
# Who may include whom, in one place. Each folder of src/ is a library whose include root holds
# only the folders (or single headers) written beside it here, each with its reason; an include of
# anything else does not compile. What a library links brings the roots of what it links.
#
#   host      -> scenes, commands, usecases       the window, the main loop and the command line
#   commands  -> usecases                         `lumora rotate`, `lumora favourites`: no scene
#   scenes    -> app and every feature            the scene builders wire the features together
#   app, catalog, browse, search, actions
#             -> the hub, usecases                features: the hub header, what Lumora does
#   usecases  -> protocol, platform               what Lumora does, knowing no scene and no hub
# plus the arrows between features, each named with its reason in the lumora_app_layer() calls of
# CMakeLists.txt. tests/layers/include_roots_test.py tries a few of each kind.

# Each library sees only the folders it may use: its include root holds links to just those
# folders (or files) under BASE (src/ unless given), so a header from a layer above does not
# compile there. The root is made afresh at every configure, so a removed arrow goes away too.
function(lumora_include_root target)
  cmake_parse_arguments(R "" "BASE" "" ${ARGN})
  if(NOT R_BASE)
    set(R_BASE ${CMAKE_SOURCE_DIR}/src)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  foreach(entry IN LISTS R_UNPARSED_ARGUMENTS)
    if(NOT EXISTS ${R_BASE}/${entry})
      message(FATAL_ERROR "${target}: ${R_BASE}/${entry} does not exist")
    endif()
    get_filename_component(parent ${root}/${entry} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${R_BASE}/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# A folder of the app compiled on its own include root: the folder itself and what SEES names.
# Its objects go into lumora_app; the hub header and usecases come with lumora_hub.
function(lumora_app_layer folder)
  cmake_parse_arguments(L "" "" "SEES" ${ARGN})
  lumora_sources(sources src/${folder})
  add_library(lumora_layer_${folder} OBJECT ${sources})
  lumora_include_root(lumora_layer_${folder} ${folder} ${L_SEES})
  target_link_libraries(lumora_layer_${folder} PUBLIC lumora_hub)
  set_property(GLOBAL APPEND PROPERTY LUMORA_APP_LAYERS lumora_layer_${folder})
endfunction()
