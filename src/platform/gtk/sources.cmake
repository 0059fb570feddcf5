# The setup dialog's description and the banner every back end shows, compiled into the library as
# a GResource bundle.
set(VELD_GTK_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VELD_BANNER_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources)
set(VELD_RESOURCE_C ${CMAKE_BINARY_DIR}/generated/setup_resources.c)
add_custom_command(
  OUTPUT ${VELD_RESOURCE_C}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND glib-compile-resources --target=${VELD_RESOURCE_C} --generate-source --c-name veld_setup
          --sourcedir=${VELD_GTK_DIR} --sourcedir=${VELD_BANNER_DIR}
          ${VELD_GTK_DIR}/setup.gresource.xml
  DEPENDS ${VELD_GTK_DIR}/setup.gresource.xml ${VELD_GTK_DIR}/setup.ui ${VELD_BANNER_DIR}/banner.bmp
  VERBATIM)
target_sources(veldlib PRIVATE ${VELD_RESOURCE_C})
# Generated code: compiled without the project's warning flags.
set_source_files_properties(${VELD_RESOURCE_C} PROPERTIES COMPILE_OPTIONS "-w")
