# The system services on Linux as the static library perchlet_platform_native:
# POSIX files (posix/, shared by Unix systems), procfs, statvfs, XDG folders
# and ICU (linux/). Included by src/platform/CMakeLists.txt.

set(PERCHLET_PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH PERCHLET_PLATFORM_DIR)

add_library(perchlet_platform_native STATIC
    ${PERCHLET_PLATFORM_DIR}/posix/AtomicFile.cpp
    ${PERCHLET_PLATFORM_DIR}/posix/CharacterSet.cpp
    ${PERCHLET_PLATFORM_DIR}/posix/FilePaths.cpp
    ${PERCHLET_PLATFORM_DIR}/posix/InstanceLock.cpp
    ${PERCHLET_PLATFORM_DIR}/posix/FileRead.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/AnsiCodePage.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/AutoStart.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/DefaultDrive.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/IcuData.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/LinuxPlatform.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/PlatformFactory.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/ProcFs.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/SystemFonts.cpp
    ${PERCHLET_PLATFORM_DIR}/linux/UserFolders.cpp
)
target_include_directories(perchlet_platform_native
    PUBLIC ${PERCHLET_PLATFORM_DIR}/linux
    PRIVATE ${PERCHLET_PLATFORM_DIR}/posix)
target_link_libraries(perchlet_platform_native
    PUBLIC perchlet_platform PRIVATE ICU::uc ICU::i18n)
