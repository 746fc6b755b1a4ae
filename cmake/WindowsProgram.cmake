# The Windows build of the whole tree: resource compiler, static runtime and
# static Qt plugins for every executable, the Win32 API level.
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/StaticWindowsRuntime.cmake)

# Windows 7 and later: GetDateFormatEx, GetLocaleInfoEx, RegGetValueW,
# RegSetKeyValueW, SetThreadErrorMode.
add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                        _WIN32_WINNT=0x0601 WINVER=0x0601)

# Tests of the cross build run under Wine in the project's own prefix.
if(CMAKE_CROSSCOMPILING)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh)
endif()

# Qt test programs take the platform as an argument: Wine does not hand the
# QT_* variables of the environment to the program.
set(PERCHLET_QT_TEST_ARGS -platform offscreen)
# Linked into each Qt test program: fonts for the offscreen platform and the
# test log on the standard streams, set before Qt starts.
set(PERCHLET_QT_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../tests/common/WindowsQtTestSetup.cpp)

# The static Qt plugins an executable carries: the Windows and offscreen
# platforms, the Windows style, the Schannel TLS backend and the image formats
# beyond the built-in PNG and BMP.
function(perchlet_import_windows_plugins target)
    qt_import_plugins(${target}
        INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin
                Qt6::QWindowsVistaStylePlugin Qt6::QSchannelBackendPlugin
                Qt6::QJpegPlugin Qt6::QGifPlugin Qt6::QICOPlugin)
endfunction()

# Gives every executable below `directory` the static runtime and, when it
# uses Qt, the plugins above; called once all targets exist.
function(perchlet_finish_windows_executables directory)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE")
            continue()
        endif()
        perchlet_link_static_runtime(${target})
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(libraries MATCHES "Qt6::|perchlet_(app|widget|dialog)")
            perchlet_import_windows_plugins(${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        perchlet_finish_windows_executables(${subdirectory})
    endforeach()
endfunction()
