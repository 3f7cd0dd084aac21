// The extension manager's scan and rewrite of PHP.INI.
#include "core/settings/PhpExtensions.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace hvx {
namespace {

using Names = std::vector<std::string>;

// gd.so counts although indented, and zip.so counts despite its trailing comment and CR LF. A
// leading ';', blanks around '=' or a different letter case (Mbstring) make a line not count, and
// intl.so has no line at all.
TEST(PhpExtensions, EnabledMeansAnExactUncommentedLine) {
    const std::string ini = "[PHP]\n"
                            "  extension=gd.so\n"
                            ";extension=mysqli.so\n"
                            "extension = pdo.so\n"
                            "extension=Mbstring.so\n"
                            "extension=zip.so ; comment\r\n";
    struct Case {
        const char* file;
        bool enabled;
    } cases[] = {{"gd.so", true},        {"mysqli.so", false}, {"pdo.so", false},
                 {"mbstring.so", false}, {"zip.so", true},     {"intl.so", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsExtensionEnabled(ini, c.file), c.enabled) << c.file;
}

// The expected files show that every uncommented "extension=" line goes, even when indented or in
// another letter case. Lines with blanks around '=' and commented lines stay. The checked names
// are appended at the end of the file, not in [PHP], in name order except that mysqlnd.so comes
// before mysqli.so. A file without a final line end gets one.
TEST(PhpExtensions, UpdateDropsExtensionLinesAndAppendsTheCheckedOnes) {
    struct Case {
        const char* name;
        std::string before;
        Names checked;
        std::string after;
    } cases[] = {
        {"stale, commented and spaced lines",
         "[PHP]\nextension=gone.so\n;extension=mysqli.so\nextension = pdo.so\n[Session]\nx=1\n",
         {"gd.so", "bz2.so"},
         "[PHP]\n;extension=mysqli.so\nextension = pdo.so\n[Session]\nx=1\n"
         "extension=bz2.so\nextension=gd.so\n"},
        {"nothing checked removes every extension line",
         "[PHP]\nextension=gd.so\n\textension=mysqli.so\nA=1",
         {},
         "[PHP]\nA=1\n"},
        {"a line differing in letter case is removed", "[PHP]\nextension=GD.so\n", {}, "[PHP]\n"},
        {"dependencies load first",
         "[PHP]\n",
         {"pdo_mysql.so", "mysqli.so", "gd.so", "pdo.so", "mysqlnd.so"},
         "[PHP]\nextension=gd.so\nextension=mysqlnd.so\nextension=mysqli.so\n"
         "extension=pdo.so\nextension=pdo_mysql.so\n"},
        {"a dependency not checked is not added",
         "[PHP]\n",
         {"mysqli.so"},
         "[PHP]\nextension=mysqli.so\n"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string ini = dir.Write("PHP.INI", c.before);
        EXPECT_EQ(UpdateExtensions(ini, c.checked), FileError::None) << c.name;
        EXPECT_EQ(test::TempDir::Read(ini), c.after) << c.name;
    }
}

// UpdateExtensions reports NotFound and leaves the folder without a PHP.INI.
TEST(PhpExtensions, AMissingPhpIniIsNotCreated) {
    test::TempDir dir;
    EXPECT_EQ(UpdateExtensions(dir.File("PHP.INI"), {"gd.so"}), FileError::NotFound);
    EXPECT_FALSE(std::filesystem::exists(dir.File("PHP.INI")));
}

// Only names ending in ".so" with something before it count, and only when they lead to a regular
// file; a link to one counts under its own name. Folders, dangling links, ".so" alone and names
// with text after ".so" are left out. A missing folder gives an empty list.
TEST(PhpExtensions, ListsLoadableFilesSorted) {
    test::TempDir dir;
    dir.Write("ext/zip.so", "x");
    dir.Write("ext/bz2.so", "x");
    dir.Write("ext/readme.txt", "x");
    dir.Write("ext/mysqli.so.bak", "x"); // a backup only contains ".so"
    dir.Write("ext/so.conf", "x");
    dir.Write("ext/.so", "x");
    std::filesystem::create_directories(dir.File("ext/x.so"));
    std::filesystem::create_symlink(dir.File("ext/nowhere.so.target"), dir.File("ext/dangling.so"));
    std::filesystem::create_symlink(dir.File("ext/zip.so"), dir.File("ext/linked.so"));
    EXPECT_EQ(ListExtensionFiles(dir.File("ext")), (Names{"bz2.so", "linked.so", "zip.so"}));
    EXPECT_TRUE(ListExtensionFiles(dir.File("no folder")).empty());
}

// The address takes the file name without a "php_" prefix and without what follows the first dot.
TEST(PhpExtensions, ManualAddressOfAnExtension) {
    EXPECT_EQ(ExtensionManualUrl("php_mysqli.dll"), "https://www.php.net/mysqli");
    EXPECT_EQ(ExtensionManualUrl("gd.so"), "https://www.php.net/gd");
}

} // namespace
} // namespace hvx
