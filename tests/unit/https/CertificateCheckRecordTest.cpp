// The record of the last certificate check: it vouches only for the very same files and
// names, and only inside the time its certificates serve as they are.
#include "core/https/CertificateCheckRecord.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>

namespace hvx {
namespace {

// Every stamp is of an existing file with the same device, size and nanoseconds, so the files
// differ only in inode and seconds, and each change case alters one field afterwards.
FileStamp Stamp(std::uint64_t inode, std::int64_t modified) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = 2049;
    stamp.inode = inode;
    stamp.size = 745;
    stamp.modifiedSeconds = modified;
    stamp.modifiedNanoseconds = 125;
    return stamp;
}

// An authority and the certificate of one site, as a check reads them.
struct Files {
    // The inputs of one check: Inputs adds the authority file, then the names, then the
    // certificate, and every comparison builds both sides through this same order.
    std::string authority = "/home/ann/.local/share/halvex5/authority/ca.pem";
    FileStamp authorityStamp = Stamp(10, 1000);
    std::vector<std::string> names{"localhost", "127.0.0.1"};
    std::string certificate = "/opt/Halvex5/Server/Apache/conf/ssl/localhost.pem";
    FileStamp certificateStamp = Stamp(11, 2000);

    CertificateCheckInputs Inputs() const {
        CertificateCheckInputs inputs;
        inputs.AddFile(authority, authorityStamp);
        inputs.AddNames(names);
        inputs.AddFile(certificate, certificateStamp);
        return inputs;
    }
};

// The window a record vouches for: from moment 5000 up to, but not including, the renewal moment
// 9000.
constexpr std::int64_t kFrom = 5000;
constexpr std::int64_t kRenew = 9000;

TEST(CertificateCheckRecord, VouchesForTheSameFilesInsideItsWindowOnly) {
    const std::string record = CertificateCheckRecordText(Files{}.Inputs(), kFrom, kRenew);
    // Inside the window the recorded renewal moment comes back: 5000 and 8999 both give 9000.
    EXPECT_EQ(RecordedRenewalMoment(record, Files{}.Inputs(), kFrom), kRenew);
    EXPECT_EQ(RecordedRenewalMoment(record, Files{}.Inputs(), kRenew - 1), kRenew);
    // Not valid yet (a clock set back), and from the first moment of the renewal window on.
    EXPECT_EQ(RecordedRenewalMoment(record, Files{}.Inputs(), kFrom - 1), std::nullopt);
    EXPECT_EQ(RecordedRenewalMoment(record, Files{}.Inputs(), kRenew), std::nullopt);
}

struct ChangeCase {
    std::string what;
    std::function<void(Files&)> change;
};

class CertificateCheckRecordChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(CertificateCheckRecordChange, AnyChangeOfTheFilesOrNamesAsksForACheck) {
    // The record is always written from the unchanged files; only the inputs it is checked against
    // differ.
    const std::string record = CertificateCheckRecordText(Files{}.Inputs(), kFrom, kRenew);
    Files changed;
    GetParam().change(changed);
    // Guards the case itself: if a change left the inputs text the same, the expected nullopt
    // below would prove nothing.
    EXPECT_NE(changed.Inputs().Text(), Files{}.Inputs().Text());
    // kFrom + 1 lies inside the window, so the refusal can only come from the changed inputs.
    EXPECT_EQ(RecordedRenewalMoment(record, changed.Inputs(), kFrom + 1), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CertificateCheckRecordChange,
    ::testing::Values(
        ChangeCase{"replaced", [](Files& f) { f.certificateStamp.inode = 12; }},
        ChangeCase{"written in place",
                   [](Files& f) { f.certificateStamp.modifiedNanoseconds = 126; }},
        ChangeCase{"grown", [](Files& f) { f.certificateStamp.size = 746; }},
        ChangeCase{"removed", [](Files& f) { f.certificateStamp = FileStamp{}; }},
        ChangeCase{"other device", [](Files& f) { f.authorityStamp.device = 2050; }},
        ChangeCase{"another authority",
                   [](Files& f) { f.authority = "/root/.local/share/halvex5/authority/ca.pem"; }},
        ChangeCase{"other names", [](Files& f) { f.names = {"localhost"}; }},
        // A name that takes in what followed it must not read like the pair it replaced.
        ChangeCase{"names run together", [](Files& f) { f.names = {"localhost\n127.0.0.1"}; }},
        ChangeCase{"a path that mimics the next entry",
                   [](Files& f) { f.authority += "\n10:2049 10 745 1000.125"; }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_': "written in place" becomes "written_in_place".
        std::string name;
        for (char c : info.param.what)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(CertificateCheckRecord, AnotherOrDamagedRecordVouchesForNothing) {
    const std::string record = CertificateCheckRecordText(Files{}.Inputs(), kFrom, kRenew);
    // Empty text, the record cut by one character or with one added, the header's version changed,
    // only one moment where two are written, and a moment that is not a number.
    const std::vector<std::string> damaged{
        "",
        record.substr(0, record.size() - 1),
        record + "x",
        "halvex certificate check 2" + record.substr(record.find('\n')),
        "halvex certificate check 1\n5000\n" + Files{}.Inputs().Text(),
        "halvex certificate check 1\nfive 9000\n" + Files{}.Inputs().Text(),
    };
    // All checks use the unchanged inputs and a moment inside the window, so each nullopt comes
    // from the text alone.
    for (const std::string& text : damaged)
        EXPECT_EQ(RecordedRenewalMoment(text, Files{}.Inputs(), kFrom + 1), std::nullopt) << text;
}

} // namespace
} // namespace hvx
