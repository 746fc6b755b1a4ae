/*
 * Checks the test helpers against the real file system. It covers byte-exact reading and writing
 * through both the std::string and the Qt overloads, and exceptions where a path cannot be read or
 * written. It also covers a TemporaryDirectory that is unique, empty at first and removed with all
 * its contents on destruction, even after the test has taken permissions away while running as an
 * ordinary user.
 */
#include "FileBytes.h"
#include "TemporaryDirectory.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

using namespace perchlet::testing;

namespace {

TEST(FileBytes, KeepsEveryByteBothWays)
{
    const TemporaryDirectory directory;
    // The explicit length of 14 keeps the embedded zero byte, where the pointer-only constructor
    // would stop; with the CR LF and the high bytes it shows nothing is translated or cut short.
    const std::string bytes("\xEF\xBB\xBF[Form]\r\n\0\xFF\n", 14);
    writeBytes(directory.file("a.ini"), bytes);
    EXPECT_EQ(readBytes(directory.file("a.ini")), bytes);

    writeBytes(QString::fromStdString(directory.file("b.ini")), QByteArray::fromStdString(bytes));
    EXPECT_EQ(readBytes(QString::fromStdString(directory.file("b.ini"))),
              QByteArray::fromStdString(bytes));
    // Reading the Qt-written file through the std::string overload shows both overloads agree on
    // the bytes on disk.
    EXPECT_EQ(readBytes(directory.file("b.ini")), bytes);
}

TEST(FileBytes, ThrowsWhereAFileCannotBeReadOrWritten)
{
    const TemporaryDirectory directory;
    const std::string missing = directory.file("missing.ini");
    const std::string intoMissingFolder = directory.file("missing/a.ini");
    EXPECT_THROW(readBytes(missing), std::runtime_error);
    EXPECT_THROW(readBytes(directory.path()), std::runtime_error);
    EXPECT_THROW(writeBytes(intoMissingFolder, "x"), std::runtime_error);
    EXPECT_THROW(readBytes(QString::fromStdString(missing)), std::runtime_error);
    EXPECT_THROW(readBytes(QString::fromStdString(directory.path())), std::runtime_error);
    EXPECT_THROW(writeBytes(QString::fromStdString(intoMissingFolder), "x"), std::runtime_error);
}

TEST(TemporaryDirectory, IsFreshAndRemovedWithEverythingInIt)
{
    std::string path;
    {
        const TemporaryDirectory directory;
        const TemporaryDirectory other;
        path = directory.path();
        EXPECT_NE(path, other.path());
        EXPECT_TRUE(std::filesystem::is_empty(path));
        EXPECT_EQ(directory.home(), path + "/");
        std::filesystem::create_directories(directory.file("a/b"));
        writeBytes(directory.file("a/b/c.csv"), "x");
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TemporaryDirectory, IsRemovedWhereTheTestTookPermissionsAway)
{
    // As an ordinary user, as whom folders without rights cannot be emptied.
    EXPECT_EQ(runAsUnprivileged([]() -> std::string {
                  std::string path;
                  {
                      // Under /tmp so the unprivileged user can reach it.
                      const TemporaryDirectory directory("/tmp");
                      path = directory.path();
                      std::filesystem::create_directories(directory.file("shut/inner"));
                      writeBytes(directory.file("shut/inner/file.csv"), "x");
                      writeBytes(directory.file("shut/file.csv"), "x");
                      // With no rights on the nested folders and no write right on the top one,
                      // nothing can be removed until the destructor gives permissions back; a
                      // failed chmod ends the check with a complaint rather than letting it pass
                      // without testing anything.
                      if (::chmod(directory.file("shut/inner").c_str(), 0) != 0 ||
                          ::chmod(directory.file("shut").c_str(), 0) != 0 ||
                          ::chmod(path.c_str(), 0500) != 0)
                          return "cannot take the permissions away";
                  }
                  std::error_code error;
                  // The error_code overload keeps exists from throwing inside the child; an empty
                  // string reports success to runAsUnprivileged.
                  return std::filesystem::exists(path, error) ? path + " is still there" : "";
              }),
              "");
}

} // namespace
