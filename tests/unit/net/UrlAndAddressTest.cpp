/*
 * Checks percent-encoding and the service URLs built by ServiceAddresses: fixed default bases
 * joined to fixed paths, and bases replaced by keys under Halvex in the Halvex5.ini of the given
 * directory.
 */
#include "TempDir.h"
#include "core/config/ProfileStore.h"
#include "core/net/ServiceAddresses.h"
#include "core/net/UrlEncode.h"

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(UrlEncodeTest, EncodesEverythingButUnreserved) {
    // Letters, digits and -._~ pass unchanged; every other byte, each byte of a multi-byte UTF-8
    // sequence included, becomes % followed by two upper-case hex digits.
    EXPECT_EQ(PercentEncode("abcXYZ019-._~"), "abcXYZ019-._~");
    EXPECT_EQ(PercentEncode("my site & more=1"), "my%20site%20%26%20more%3D1");
    EXPECT_EQ(PercentEncode("\xED\x99\x88"), "%ED%99%88"); // UTF-8 of a Hangul syllable
    EXPECT_EQ(PercentEncode("a/b?#%+"), "a%2Fb%3F%23%25%2B");
    // PercentEncodePath keeps '/' as a separator but still encodes blanks and '+'.
    EXPECT_EQ(PercentEncodePath("sub dir/a+b.exe"), "sub%20dir/a%2Bb.exe");
}

TEST(ServiceAddressesTest, DefaultsAreFixedNames) {
    const ServiceAddresses a;
    EXPECT_EQ(a.VersionFileUrl(), "http://update.halvex.net/v5/version.ini");
    EXPECT_EQ(a.UpdateListUrl(), "http://update.halvex.net/v5/files.ini");
    EXPECT_EQ(a.UpdateFileUrl("Halvex5.exe"), "http://update.halvex.net/v5/files/Halvex5.exe");
    EXPECT_EQ(a.HalvexnetUpdateUrl(), "http://ddns.halvex.net/act_dnip5.html");
    EXPECT_EQ(a.DnipUpdateUrl(), "http://update.dnip.net/update.cgi");
}

TEST(ServiceAddressesTest, IniKeysReplaceTheBases) {
    test::TempDir dir;
    const std::string ini = dir.Path() + "Halvex5.ini";
    // Missing file: the defaults.
    EXPECT_EQ(ServiceAddresses::Load(dir.Path()).UpdateBase(),
              ServiceAddresses::kDefaultUpdateBase);

    // UPDATE_URL ends with a slash and HALVEXNET_URL does not; both URLs below have a single slash
    // before the path, so a trailing slash on a base is not doubled.
    ASSERT_TRUE(WriteProfileString("Halvex", "UPDATE_URL", "http://127.0.0.1:8000/", ini));
    ASSERT_TRUE(WriteProfileString("Halvex", "HALVEXNET_URL", "http://127.0.0.1:8001", ini));
    const ServiceAddresses a = ServiceAddresses::Load(dir.Path());
    EXPECT_EQ(a.VersionFileUrl(), "http://127.0.0.1:8000/v5/version.ini");
    EXPECT_EQ(a.HalvexnetUpdateUrl(), "http://127.0.0.1:8001/act_dnip5.html");
    EXPECT_EQ(a.DnipBase(), ServiceAddresses::kDefaultDnipBase); // not set: default
}

TEST(ServiceAddressesTest, LongBaseIsNotCut) {
    test::TempDir dir;
    // The base is 172 characters long and comes back whole, with "/update.cgi" appended.
    const std::string base = "http://127.0.0.1:8000/" + std::string(150, 'p');
    ASSERT_TRUE(WriteProfileString("Halvex", "DNIP_URL", base, dir.Path() + "Halvex5.ini"));
    EXPECT_EQ(ServiceAddresses::Load(dir.Path()).DnipUpdateUrl(), base + "/update.cgi");
}

} // namespace
} // namespace hvx
