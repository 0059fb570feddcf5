# The setup dialog (resource 101), its banner (2001), the icon and the manifest: linked into every program that may show
# the dialog, since resources in a static library would not reach the executable.
set(VELD_PLATFORM_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/veld.rc)
set_source_files_properties(${VELD_PLATFORM_RESOURCES} PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../resources/banner.bmp;${CMAKE_CURRENT_LIST_DIR}/../resources/icons/veld.ico;${CMAKE_CURRENT_LIST_DIR}/veld.manifest")

# veld.com: the console launcher that a prompt finds first for "veld" and waits for.
add_executable(veld_console ${CMAKE_CURRENT_LIST_DIR}/launcher/launcher.cpp)
set_target_properties(veld_console PROPERTIES OUTPUT_NAME veld SUFFIX .com)
target_compile_options(veld_console PRIVATE ${VELD_WARNINGS})
target_link_options(veld_console PRIVATE -s)
