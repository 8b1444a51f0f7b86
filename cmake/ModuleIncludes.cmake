# SPDX-License-Identifier: GPL-3.0-or-later
# Each module is included as "MODULE/header.h" and exports only its own folder, so that a module
# including a header of one it does not link to fails to build: the layers are kept by the build,
# not by review. The folder is reached through a link in the build tree, one root per module.
function(vtm_export_module_folder target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/module-include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
