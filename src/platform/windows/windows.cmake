# The system services on Windows as the static library perchlet_platform_windows:
# the Platform implementation, the platform factory, the user's folders, the
# ANSI code page, the atomic writer and the start at log-in, all on Win32.
# Include it from a project built with the MinGW-w64 toolchain.

set(PERCHLET_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH PERCHLET_PLATFORM_DIR)

add_library(perchlet_platform_windows STATIC
    ${PERCHLET_PLATFORM_DIR}/windows/AnsiCodePage.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/AtomicFile.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/AutoStart.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/CharacterSet.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/DefaultDrive.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/FilePaths.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/InstanceLock.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/JapaneseEra.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/PlatformFactory.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/SystemFonts.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/UserFolders.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/WideText.cpp
    ${PERCHLET_PLATFORM_DIR}/windows/WindowsPlatform.cpp)
target_include_directories(perchlet_platform_windows PUBLIC
    ${PERCHLET_PLATFORM_DIR} ${PERCHLET_PLATFORM_DIR}/windows)
# Windows 7 and later: GetDateFormatEx, GetLocaleInfoEx, RegGetValueW,
# RegSetKeyValueW, SetThreadErrorMode.
target_compile_definitions(perchlet_platform_windows PUBLIC
    UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(perchlet_platform_windows PUBLIC advapi32 shell32 ole32)
