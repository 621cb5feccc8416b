# The program on the real Windows API (the Windows builds): its floors and the libraries that
# speak the platform's types, compiled again against the Windows headers
# (platform/win32/include/platform/ comes before the platform's own headers), with the Windows
# backend. The motion library and the file libraries know nothing of the platform and are shared.
set(doz_windows_program_libraries doz_platform_common doz_res doz_core doz_program doz_entry plondu)
set(doz_windows_program_sources)
foreach(library ${doz_windows_program_libraries})
  get_target_property(sources ${library} SOURCES)
  get_target_property(folder ${library} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
    list(APPEND doz_windows_program_sources ${source})
  endforeach()
endforeach()

add_executable(doz WIN32 ${doz_windows_program_sources})
target_include_directories(doz BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/platform/win32/include)
target_compile_definitions(doz PRIVATE DOZ_VERSION="${PROJECT_VERSION}")
target_link_libraries(doz PRIVATE doz_platform_win32_api ketrix_motion_library ketrix_simulator
                                  initext_atomic_file initext ketrix_api)
# The help folder beside the program in the build tree too, as in the package.
add_custom_command(TARGET doz POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/res/help
          $<TARGET_FILE_DIR:doz>/help
  VERBATIM)

# Its resources: the dialogs, the menu, the marker bitmap and the icon, in a resource script that
# a program built for the build machine writes from the templates (res/resource_script/), so that
# there is one copy of each template. windres compiles it into the program file.
enable_language(RC)
include(ExternalProject)
set(doz_resource_script_build ${CMAKE_BINARY_DIR}/res/resource_script_build)
set(doz_resource_script ${doz_resource_script_build}/doz_resource_script)
ExternalProject_Add(doz_resource_script_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/res/resource_script
  BINARY_DIR ${doz_resource_script_build}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_BYPRODUCTS ${doz_resource_script}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
set(doz_resources ${CMAKE_BINARY_DIR}/res/windows)
set(doz_icon_images ${PROJECT_SOURCE_DIR}/res/doz-32.png ${PROJECT_SOURCE_DIR}/res/doz-48.png
                    ${PROJECT_SOURCE_DIR}/res/doz-256.png)
add_custom_command(OUTPUT ${doz_resources}/doz.rc
  COMMAND ${doz_resource_script} ${doz_resources} ${doz_icon_images}
  DEPENDS doz_resource_script_host ${doz_resource_script} ${doz_icon_images}
  COMMENT "Writing the resource script from the templates")
target_sources(doz PRIVATE ${doz_resources}/doz.rc)
target_include_directories(doz PRIVATE $<$<COMPILE_LANGUAGE:RC>:${doz_resources}>)

# The Windows packages: `cpack` in the build folder makes a .zip holding the program, its help
# folder beside it and an example controllers file, and an installer (NSIS) putting the same files
# in Program Files with a Start-menu shortcut and an uninstaller. The program needs nothing else.
install(TARGETS doz RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/help/ DESTINATION help)
install(FILES ${PROJECT_SOURCE_DIR}/res/controllers-example.ini DESTINATION .)
set(CPACK_GENERATOR ZIP NSIS)
# The installer's commands below reach it as written, backslashes and quotes included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME Doz)
set(CPACK_PACKAGE_VENDOR "The Doz developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
string(TOLOWER "doz-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}" CPACK_PACKAGE_FILE_NAME)

# The installer: "Doz" without the version names the folder in Program Files, the Start-menu
# folder, the installer's title and the entry in Add/Remove Programs, so a newer version installs
# over an older one. The 64-bit installer is a 64-bit program itself (NSIS's amd64 target), so
# the 64-bit Program Files and registry are its own.
set(CPACK_PACKAGE_INSTALL_DIRECTORY Doz)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Doz)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(doz_nsis_target amd64-unicode)
else()
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES")
  set(doz_nsis_target x86-unicode)
endif()
set(CPACK_NSIS_DEFINES "Target ${doz_nsis_target}")
# A Start-menu shortcut "Doz" to doz.exe, which shows the program's own icon; the installer, the
# uninstaller and Add/Remove Programs show it too.
set(CPACK_NSIS_CREATE_ICONS_EXTRA
    "CreateShortCut \"$SMPROGRAMS\\$STARTMENU_FOLDER\\Doz.lnk\" \"$INSTDIR\\doz.exe\"")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "Delete \"$SMPROGRAMS\\$MUI_TEMP\\Doz.lnk\"")
set(CPACK_NSIS_MUI_ICON ${doz_resources}/doz.ico)
set(CPACK_NSIS_MUI_UNIICON ${doz_resources}/doz.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME doz.exe)
set(CPACK_NSIS_MODIFY_PATH OFF)
# No "run the program" on the last page: started by the installer, it would run as administrator
# and write its settings into Program Files rather than into the user's own copy.
include(CPack)
