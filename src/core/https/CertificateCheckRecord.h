#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvx {

// A record of the last check of Apache's certificates (the local authority's files and
// each site's certificate and key, read with OpenSSL), so that a start that finds the very
// same files serves them without opening them again. The files are named by their
// identity and last modification: any file replaced, written, made or removed since, any
// site added or gone, and the next start checks again. So does the clock: the record
// holds only while every certificate it saw is valid and outside its renewal window.

// What a file was when it was checked.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
};

// What one check read: the files with what they were, and the host names each
// certificate was checked for, in the order the check took them.
class CertificateCheckInputs {
public:
    void AddFile(std::string_view path, const FileStamp& stamp);
    void AddNames(const std::vector<std::string>& names);
    // Equal texts: the same files, unchanged, for the same names.
    const std::string& Text() const { return m_text; }

private:
    void AddField(std::string_view field);
    std::string m_text;
};

// The record of a check of `inputs` that found every certificate serving as it is from
// `validFrom` (the latest start of their validity) until `renewFrom` (the first moment one
// of them enters its renewal window). Times are seconds since 1970 (UTC).
std::string CertificateCheckRecordText(const CertificateCheckInputs& inputs, std::int64_t validFrom,
                                       std::int64_t renewFrom);

// When `record` (a record file's text) was made for these same `inputs` and `now` lies in
// its window: the moment its first certificate enters its renewal window. Nothing when the
// certificates must be checked again.
std::optional<std::int64_t> RecordedRenewalMoment(std::string_view record,
                                                  const CertificateCheckInputs& inputs,
                                                  std::int64_t now);

} // namespace hvx
