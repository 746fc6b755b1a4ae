// Line ends of files written by other editors survive a write that appends to
// them.

#include "IniFile.h"

#include "FileBytes.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace perchlet;
using namespace perchlet::testing;

// Each row ends its last line in a lone CR or in nothing, and the key written must go on a line of
// its own while the earlier text is left as it was. For example, "letter=D\r" gains "\r\n" before
// the new lines, and a file with no line end gains "\n". The appended lines then take the file's
// own LF or CR LF style.
TEST(IniFileLineEnds, LastLineEndingInLoneCrKeepsItsTextWhenAKeyIsAppended)
{
    struct Row
    {
        const char *name;
        std::string content;
        const char *section; // written: a section of its own, or the one of the last line
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"LF file, new section", "[Form]\nTop=1\n[Drive]\nletter=D\r", "Timer",
         "[Form]\nTop=1\n[Drive]\nletter=D\r\r\n[Timer]\nInterval=5\n"},
        {"LF file, key into the last section", "[Drive]\nletter=D\r", "Drive",
         "[Drive]\nletter=D\r\r\nInterval=5\n"},
        {"CR LF file, new section", "[Drive]\r\nletter=D\r", "Timer",
         "[Drive]\r\nletter=D\r\r\n[Timer]\r\nInterval=5\r\n"},
        {"no line end at all", "[Drive]\nletter=D", "Timer",
         "[Drive]\nletter=D\n[Timer]\nInterval=5\n"},
    };
    for (const Row &row : rows) {
        TemporaryDirectory directory;
        const std::string path = directory.file("Perchlet.ini");
        writeBytes(path, row.content);
        IniFile file(path);
        // The value is read before the write, so the check after it compares against what the
        // parser made of the untouched lone-CR line, whatever that reading is.
        const std::string before = file.ReadString("Drive", "letter", "absent");

        file.WriteString(row.section, "Interval", "5");

        EXPECT_EQ(readBytes(path), row.expected) << row.name;
        EXPECT_EQ(file.ReadString("Drive", "letter", "absent"), before) << row.name;
        // Reading back through the same object shows that the object's view matches the bytes it
        // just wrote.
        EXPECT_EQ(file.ReadString(row.section, "Interval", "absent"), "5") << row.name;
    }
}
