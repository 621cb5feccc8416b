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

# The Windows package: `cpack` in the build folder makes a .zip holding the program, its help
# folder beside it and an example controllers file. The program needs nothing else.
install(TARGETS doz RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/help/ DESTINATION help)
install(FILES ${PROJECT_SOURCE_DIR}/res/controllers-example.ini DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_NAME Doz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
string(TOLOWER "doz-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR}" CPACK_PACKAGE_FILE_NAME)
include(CPack)
