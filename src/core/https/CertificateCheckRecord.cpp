/*
 * Builds and reads back the certificate check record. CertificateCheckInputs collects a
 * length-prefixed text of the files and names a check read. CertificateCheckRecordText puts a
 * header and the validFrom/renewFrom window before that text. RecordedRenewalMoment accepts a
 * record only when the header and both numbers parse, the rest equals the inputs text byte for
 * byte, and now lies in the window. Both checks must therefore add files and names in the same
 * order.
 */
#include "core/https/CertificateCheckRecord.h"

#include <charconv>

namespace hvx {

namespace {

// A record with any other first line is rejected, so changing the layout means changing this line.
constexpr std::string_view kHeader = "halvex certificate check 1\n";

// A decimal number at the start of `text`, followed by `end`; moves past both.
bool TakeNumber(std::string_view& text, char end, std::int64_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Example: "100 200\n..." with end ' ' gives 100 and leaves "200\n...". Digits that run to the
    // end of the text, or that are followed by another character, fail.
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc() || stop == last || *stop != end)
        return false;
    text.remove_prefix(static_cast<std::size_t>(stop - first) + 1);
    return true;
}

} // namespace

// Every field goes in with its length first, so that no path or name, whatever it holds,
// can make two different sets of inputs read alike.
void CertificateCheckInputs::AddField(std::string_view field) {
    // Example: "abc" goes in as "3:abc\n".
    m_text += std::to_string(field.size());
    m_text += ':';
    m_text += field;
    m_text += '\n';
}

void CertificateCheckInputs::AddFile(std::string_view path, const FileStamp& stamp) {
    AddField("file");
    AddField(path);
    // A missing file records "missing" in place of its stamp, so creating it later changes the
    // text.
    if (!stamp.exists) {
        AddField("missing");
        return;
    }
    AddField(std::to_string(stamp.device) + " " + std::to_string(stamp.inode) + " " +
             std::to_string(stamp.size) + " " + std::to_string(stamp.modifiedSeconds) + "." +
             std::to_string(stamp.modifiedNanoseconds));
}

void CertificateCheckInputs::AddNames(const std::vector<std::string>& names) {
    AddField("names");
    // The count comes before the names, so a list with one name more cannot read like a shorter
    // list followed by another field.
    AddField(std::to_string(names.size()));
    for (const std::string& name : names)
        AddField(name);
}

std::string CertificateCheckRecordText(const CertificateCheckInputs& inputs, std::int64_t validFrom,
                                       std::int64_t renewFrom) {
    return std::string(kHeader) + std::to_string(validFrom) + " " + std::to_string(renewFrom) +
           "\n" + inputs.Text();
}

std::optional<std::int64_t> RecordedRenewalMoment(std::string_view record,
                                                  const CertificateCheckInputs& inputs,
                                                  std::int64_t now) {
    if (record.substr(0, kHeader.size()) != kHeader)
        return std::nullopt;
    record.remove_prefix(kHeader.size());
    std::int64_t validFrom = 0;
    std::int64_t renewFrom = 0;
    if (!TakeNumber(record, ' ', validFrom) || !TakeNumber(record, '\n', renewFrom))
        return std::nullopt;
    // The window is half-open: at exactly renewFrom the certificates are checked again.
    if (record != inputs.Text() || now < validFrom || now >= renewFrom)
        return std::nullopt;
    return renewFrom;
}

} // namespace hvx
