# The setup dialog (resource 101) and its banner (2001): linked into every program that may show
# the dialog, since resources in a static library would not reach the executable.
set(VELD_PLATFORM_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/veld.rc)
set_source_files_properties(${VELD_PLATFORM_RESOURCES} PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/../resources/banner.bmp")
