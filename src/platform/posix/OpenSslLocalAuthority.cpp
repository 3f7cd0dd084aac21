/*
 * Keeps a per-user certificate authority for local HTTPS in a private folder and issues site
 * certificates from it with OpenSSL. Ensure comes first: it makes and locks the folder, then loads
 * the stored key and certificate, or makes and writes a new self-signed authority when neither
 * file exists. The loaded pair is kept in m_keys. Issue, Name and the authority check in Inspect
 * need it. EnsureSiteCertificate inspects a site's files and reissues them only when
 * SiteCertificateRenewalReason names a reason. Every file is written through a temporary file and
 * a rename.
 */
#include "platform/posix/OpenSslLocalAuthority.h"

#include "core/https/LocalNames.h"
#include "platform/posix/LocalAuthorityFolder.h"
#include "platform/posix/OpenSslOwned.h"
#include "platform/posix/UniqueFd.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hvx {

namespace {

using Pkey = OpenSslOwned<EVP_PKEY, EVP_PKEY_free>;
using Cert = OpenSslOwned<X509, X509_free>;
using Bio = OpenSslOwned<BIO, BIO_free>;

// Appends the earliest queued OpenSSL error to `what` and clears the queue. With nothing queued,
// `what` is returned alone.
std::string OpenSslReason(const std::string& what) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0)
        return what;
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return what + ": " + text;
}

// Must run right after the failing call, while errno still holds its error.
std::string SystemReason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Makes `path` and the folders above it that are missing (mode 0700: a user's data folders
// are their own).
bool MakeFolders(const std::string& path, std::string& error) {
    // Searching from index 1 keeps a leading '/' from giving an empty first part: '/a/b' makes
    // '/a' and then '/a/b'. An existing part (EEXIST) is passed over. The last pass has slash at
    // npos and so uses the whole path.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = SystemReason("cannot make the folder", part);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// Writes `bytes` to `path` through a temporary file beside it, which is renamed over the
// target once it is on the disk: the file has `mode` from its first byte.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                         std::string& error) {
    std::string temp = path + ".XXXXXX";
    // mkostemp replaces the six X's in the string itself, hence temp.data().
    const int raw = ::mkostemp(temp.data(), O_CLOEXEC);
    if (raw < 0) {
        error = SystemReason("cannot write", path);
        return false;
    }
    UniqueFd fd(raw);
    // The mode is set before any byte is written, so the file never holds data under looser
    // permissions.
    bool ok = ::fchmod(fd.Get(), mode) == 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
        // Interrupted writes are retried. A write of zero bytes counts as a failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    // fsync comes before the rename, so the target name never points at bytes that are not yet on
    // disk. On any failure the temporary file is removed and the target is left as it was.
    ok = ok && ::fsync(fd.Get()) == 0 && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        error = SystemReason("cannot write", path);
        ::unlink(temp.c_str());
    }
    return ok;
}

std::string ToPem(X509* cert) {
    Bio bio(BIO_new(BIO_s_mem()));
    // Empty on failure. The bytes are copied out of the memory BIO before it is freed.
    if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return {};
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::string ToPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // Written as unencrypted PEM with no cipher and no passphrase, so only the file mode keeps the
    // key private.
    if (!bio ||
        PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

Cert ReadCertificate(const std::string& path) {
    Bio bio(BIO_new_file(path.c_str(), "r"));
    if (!bio)
        return nullptr;
    return Cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

Pkey ReadKey(const std::string& path) {
    Bio bio(BIO_new_file(path.c_str(), "r"));
    if (!bio)
        return nullptr;
    return Pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

Pkey NewKey() {
    // A P-256 elliptic-curve key, or null on failure.
    return Pkey(EVP_EC_gen("P-256"));
}

bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both issuer and subject are set, so values such as 'hash' and 'keyid:always' can reach the
    // keys they derive from. No configuration database is used.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    OpenSslOwned<X509_EXTENSION, X509_EXTENSION_free> ext(
        X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

// Random 128-bit serial. Version value 2 means X.509 v3, which the extensions need. Valid from an
// hour ago until days plus extraSeconds from now.
bool SetSerialAndValidity(X509* cert, int days, long extraSeconds = 0) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    // Clearing the top bit keeps the DER integer positive. Setting the low bit of the first byte
    // keeps that byte nonzero, so the serial is never zero and always takes all 16 bytes.
    bytes[0] &= 0x7f; // a positive number
    bytes[0] |= 0x01;
    OpenSslOwned<BIGNUM, BN_free> serial(BN_bin2bn(bytes, sizeof bytes, nullptr));
    return serial && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) &&
           X509_set_version(cert, 2) == 1 &&
           // An hour back: a clock a little behind on another program's side still accepts it.
           X509_gmtime_adj(X509_getm_notBefore(cert), -3600) &&
           X509_time_adj_ex(X509_getm_notAfter(cert), days, extraSeconds, nullptr);
}

bool AddName(X509_NAME* name, const char* field, const std::string& value) {
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1,
                                      0) == 1;
}

// Seconds since the epoch in UTC through timegm, or 0 when the time is missing or cannot be
// parsed.
std::int64_t ToSeconds(const ASN1_TIME* time) {
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1)
        return 0;
    return static_cast<std::int64_t>(timegm(&tm));
}

// The effective user's login name and the host name, for the authority's common name. 'user' and
// 'localhost' are used when either one cannot be found.
std::string UserAndHost() {
    std::string user = "user";
    if (const passwd* pw = ::getpwuid(::geteuid()))
        user = pw->pw_name;
    char host[256] = {};
    // The size passed is one less than the zeroed buffer, so the name always ends in a null.
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return user + "@" + (host[0] ? host : "localhost");
}

// A lock on the authority's folder for as long as it lives.
class FolderLock {
public:
    // The lock file is created when missing. flock waits until any other holder lets go, and the
    // lock is held for this object's lifetime.
    explicit FolderLock(const std::string& folder)
        : m_fd(::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        m_locked = m_fd.Get() >= 0 && ::flock(m_fd.Get(), LOCK_EX) == 0;
    }
    bool Locked() const { return m_locked; }

private:
    UniqueFd m_fd;
    bool m_locked = false;
};

} // namespace

// The authority's private key and its self-signed certificate, stored only once both are loaded or
// made and written.
struct OpenSslLocalAuthority::Keys {
    Pkey key;
    Cert certificate;
};

// Trailing slashes are trimmed so joined file names get a single separator.
OpenSslLocalAuthority::OpenSslLocalAuthority(std::string folder) : m_folder(std::move(folder)) {
    while (m_folder.size() > 1 && m_folder.back() == '/')
        m_folder.pop_back();
}

OpenSslLocalAuthority::~OpenSslLocalAuthority() = default;

std::string OpenSslLocalAuthority::DefaultFolder() {
    return LocalAuthorityFolder();
}

bool OpenSslLocalAuthority::Ensure(std::string& error) {
    // Once loaded, the files are not looked at again.
    if (m_keys)
        return true;
    if (!MakeFolders(m_folder, error))
        return false;
    // The folder holds the key: nobody else may even list it.
    struct stat st {};
    // lstat refuses a link in place of the folder instead of following it. A folder owned by
    // anyone else is refused too.
    if (::lstat(m_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = "the authority's folder " + m_folder + " is not a folder of this user";
        return false;
    }
    if ((st.st_mode & 077) != 0 && ::chmod(m_folder.c_str(), 0700) != 0) {
        error = SystemReason("cannot close the folder", m_folder);
        return false;
    }
    // The lock covers the existence check and the load or make, so two processes starting together
    // cannot both make a new authority.
    FolderLock lock(m_folder);
    if (!lock.Locked()) {
        error = SystemReason("cannot lock the folder", m_folder);
        return false;
    }
    // Either file being present means load. A lone key or a lone certificate then fails in Load
    // instead of being replaced by a fresh authority.
    if (::access(CertificateFile().c_str(), F_OK) == 0 || ::access(KeyFile().c_str(), F_OK) == 0)
        return Load(error);
    return Make(error);
}

bool OpenSslLocalAuthority::Load(std::string& error) {
    auto keys = std::make_unique<Keys>();
    keys->certificate = ReadCertificate(CertificateFile());
    if (!keys->certificate) {
        error = OpenSslReason("cannot read the authority's certificate " + CertificateFile());
        return false;
    }
    struct stat st {};
    // A failed stat is not an error here; ReadKey below reports the missing key.
    if (::stat(KeyFile().c_str(), &st) == 0 && (st.st_mode & 077) != 0 &&
        ::chmod(KeyFile().c_str(), 0600) != 0) {
        error = SystemReason("cannot make the key readable by its owner only:", KeyFile());
        return false;
    }
    keys->key = ReadKey(KeyFile());
    if (!keys->key) {
        error = OpenSslReason("cannot read the authority's key " + KeyFile());
        return false;
    }
    // The pair must match, or certificates signed with this key would not chain to the stored
    // certificate.
    if (X509_check_private_key(keys->certificate.get(), keys->key.get()) != 1) {
        error = "the authority's key " + KeyFile() + " does not belong to " + CertificateFile();
        ERR_clear_error();
        return false;
    }
    // m_keys is set only after every check has passed.
    m_keys = std::move(keys);
    return true;
}

bool OpenSslLocalAuthority::Make(std::string& error) {
    auto keys = std::make_unique<Keys>();
    keys->key = NewKey();
    keys->certificate.reset(X509_new());
    X509* cert = keys->certificate.get();
    // The authority lives for kAuthorityDays.
    if (!keys->key || !cert || !SetSerialAndValidity(cert, kAuthorityDays)) {
        error = OpenSslReason("cannot make the local authority");
        return false;
    }
    X509_NAME* name = X509_get_subject_name(cert);
    // Subject and issuer are the same name, making the certificate self-signed. pathlen:0 lets it
    // sign site certificates but no further authority.
    if (!AddName(name, "O", "Halvex 5 local authority") ||
        !AddName(name, "CN", "Halvex 5 local authority " + UserAndHost()) ||
        X509_set_issuer_name(cert, name) != 1 || X509_set_pubkey(cert, keys->key.get()) != 1 ||
        !AddExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(cert, cert, NID_ext_key_usage, "serverAuth") ||
        // The local names only: localhost and below, below .test, and the loopback
        // addresses. A name constraint on a DNS name covers the names below it too.
        !AddExtension(cert, cert, NID_name_constraints,
                      "critical,permitted;DNS:localhost,permitted;DNS:.localhost,"
                      "permitted;DNS:.test,permitted;IP:127.0.0.0/255.0.0.0,"
                      "permitted;IP:::1/ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff") ||
        !AddExtension(cert, cert, NID_subject_key_identifier, "hash") ||
        X509_sign(cert, keys->key.get(), EVP_sha256()) == 0) {
        error = OpenSslReason("cannot make the local authority's certificate");
        return false;
    }
    const std::string keyPem = ToPem(keys->key.get());
    const std::string certPem = ToPem(cert);
    if (keyPem.empty() || certPem.empty()) {
        error = OpenSslReason("cannot encode the local authority");
        return false;
    }
    // The key first: a certificate without its key is never left behind.
    if (!WriteFileAtomically(KeyFile(), keyPem, 0600, error) ||
        !WriteFileAtomically(CertificateFile(), certPem, 0644, error))
        return false;
    // Stored only after both files are on disk.
    m_keys = std::move(keys);
    return true;
}

// The authority certificate's common name, at most 255 characters. Empty before Ensure has loaded
// the pair or when there is no common name.
std::string OpenSslLocalAuthority::Name() const {
    if (!m_keys)
        return {};
    char text[256] = {};
    const int n = X509_NAME_get_text_by_NID(X509_get_subject_name(m_keys->certificate.get()),
                                            NID_commonName, text, sizeof text);
    return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

bool OpenSslLocalAuthority::Issue(const std::vector<std::string>& names,
                                  const std::string& certificateFile, const std::string& keyFile,
                                  int days, std::string& error, long extraSeconds) {
    if (!m_keys) {
        error = "the local authority is not loaded";
        return false;
    }
    if (names.empty()) {
        error = "a certificate needs a name";
        return false;
    }
    std::string alternatives;
    // Every name is checked before any key is made, and a single non-local name refuses the whole
    // request. Each normalised name becomes 'IP:' plus the name for a loopback address and 'DNS:'
    // plus the name otherwise, joined by commas.
    for (const std::string& raw : names) {
        if (!IsLocalHostName(raw)) {
            error = "'" + raw +
                    "' is not a local name: the local authority signs only "
                    "localhost, *.localhost, *.test and the loopback addresses";
            return false;
        }
        const std::string name = NormalLocalHostName(raw);
        alternatives += (alternatives.empty() ? "" : ",") +
                        std::string(IsLoopbackAddress(name) ? "IP:" : "DNS:") + name;
    }
    // Every issue makes a fresh key. The first name, normalised, becomes the common name.
    Pkey key = NewKey();
    Cert cert(X509_new());
    X509* issuer = m_keys->certificate.get();
    if (!key || !cert || !SetSerialAndValidity(cert.get(), days, extraSeconds) ||
        !AddName(X509_get_subject_name(cert.get()), "CN", NormalLocalHostName(names.front())) ||
        X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)) != 1 ||
        X509_set_pubkey(cert.get(), key.get()) != 1 ||
        !AddExtension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(cert.get(), issuer, NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), issuer, NID_subject_alt_name, alternatives.c_str()) ||
        !AddExtension(cert.get(), issuer, NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), issuer, NID_authority_key_identifier, "keyid:always") ||
        X509_sign(cert.get(), m_keys->key.get(), EVP_sha256()) == 0) {
        error = OpenSslReason("cannot issue the certificate for " + names.front());
        return false;
    }
    const std::string keyPem = ToPem(key.get());
    const std::string certPem = ToPem(cert.get());
    if (keyPem.empty() || certPem.empty()) {
        error = OpenSslReason("cannot encode the certificate for " + names.front());
        return false;
    }
    // Only the certificate's folder is made, and the key file's folder must already exist. A path
    // with no slash, or only a leading one, makes no folder.
    const std::size_t slash = certificateFile.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        !MakeFolders(certificateFile.substr(0, slash), error))
        return false;
    // The key is written before the certificate, as for the authority.
    return WriteFileAtomically(keyFile, keyPem, 0600, error) &&
           WriteFileAtomically(certificateFile, certPem, 0644, error);
}

// Reads a site's certificate and key without changing them. An unreadable certificate gives the
// facts as default-constructed. Otherwise the facts hold the validity times, the DNS and IP names
// from subjectAltName, whether the authority signed the certificate, and whether the key file
// matches it.
CertificateFacts OpenSslLocalAuthority::Inspect(const std::string& certificateFile,
                                                const std::string& keyFile) const {
    CertificateFacts facts;
    Cert cert = ReadCertificate(certificateFile);
    ERR_clear_error();
    if (!cert)
        return facts;
    facts.readable = true;
    facts.notBefore = ToSeconds(X509_get0_notBefore(cert.get()));
    facts.notAfter = ToSeconds(X509_get0_notAfter(cert.get()));
    OpenSslOwned<GENERAL_NAMES, GENERAL_NAMES_free> names(static_cast<GENERAL_NAMES*>(
        X509_get_ext_d2i(cert.get(), NID_subject_alt_name, nullptr, nullptr)));
    for (int i = 0; names && i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* entry = sk_GENERAL_NAME_value(names.get(), i);
        if (entry->type == GEN_DNS) {
            const ASN1_IA5STRING* dns = entry->d.dNSName;
            facts.names.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(dns)),
                                     static_cast<std::size_t>(ASN1_STRING_length(dns)));
        } else if (entry->type == GEN_IPADD) {
            const ASN1_OCTET_STRING* ip = entry->d.iPAddress;
            char text[INET6_ADDRSTRLEN] = {};
            // A 4-byte address is printed as IPv4 and any other length as IPv6. An address
            // inet_ntop cannot print is left out.
            const int family = ASN1_STRING_length(ip) == 4 ? AF_INET : AF_INET6;
            if (inet_ntop(family, ASN1_STRING_get0_data(ip), text, sizeof text))
                facts.names.emplace_back(text);
        }
    }
    // Without a loaded authority, issuedByAuthority keeps its default. With one, the issuer name
    // must equal the authority's subject and the authority's key must verify the signature.
    if (m_keys) {
        EVP_PKEY* authorityKey = X509_get0_pubkey(m_keys->certificate.get());
        facts.issuedByAuthority =
            X509_NAME_cmp(X509_get_issuer_name(cert.get()),
                          X509_get_subject_name(m_keys->certificate.get())) == 0 &&
            X509_verify(cert.get(), authorityKey) == 1;
    }
    Pkey key = ReadKey(keyFile);
    facts.keyMatches = key && X509_check_private_key(cert.get(), key.get()) == 1;
    ERR_clear_error();
    return facts;
}

// An empty renewal reason for these names at the present time keeps the files as they are.
// Otherwise the certificate is reissued, renewedBecause holds the reason, and `served`, when
// given, gets the facts re-read from the new files.
bool OpenSslLocalAuthority::EnsureSiteCertificate(const std::vector<std::string>& names,
                                                  const std::string& certificateFile,
                                                  const std::string& keyFile,
                                                  std::string& renewedBecause, std::string& error,
                                                  CertificateFacts* served) {
    renewedBecause.clear();
    CertificateFacts facts = Inspect(certificateFile, keyFile);
    const std::string reason =
        SiteCertificateRenewalReason(facts, names, static_cast<std::int64_t>(std::time(nullptr)));
    if (reason.empty()) {
        if (served)
            *served = std::move(facts);
        return true;
    }
    // Reissues for kSiteCertificateDays, with no extra seconds.
    if (!Issue(names, certificateFile, keyFile, kSiteCertificateDays, error))
        return false;
    renewedBecause = reason;
    if (served)
        *served = Inspect(certificateFile, keyFile);
    return true;
}

} // namespace hvx
