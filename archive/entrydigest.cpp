/*
 * Computes an entry's digest with the algorithm the entry names, SHA-256 through OpenSSL or
 * BLAKE2b-256 through Qt. entryDigest() picks the hasher, and digestOf() feeds it the fields in a
 * fixed order, then the samples. Both hashers offer addData() and result(), so one template gives
 * both the same byte stream.
 */
#include "entrydigest.h"

#include "archiveentry.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <openssl/evp.h>

#include <memory>

namespace orvandel::archive {

namespace {

// SHA-256 through OpenSSL, which picks the processor's SHA instructions.
class Sha256 final
{
public:
    Sha256() : m_context(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
    {
        m_ok = m_context && EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) == 1;
    }
    void addData(QByteArrayView bytes)
    {
        // A failure sticks: once m_ok is false, later updates are skipped and result() returns
        // empty.
        m_ok = m_ok && EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) == 1;
    }
    // Empty should the library fail, which no stored digest matches.
    QByteArray result()
    {
        QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
        unsigned int size = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(digest.data()),
                                        &size) != 1)
            return {};
        // The buffer has room for OpenSSL's largest digest; SHA-256 fills 32 bytes of it.
        digest.truncate(int(size));
        return digest;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> m_context;
    bool m_ok = false;
};

template <typename Digest>
void addNumber(Digest &digest, qint64 value)
{
    char bytes[sizeof value];
    // A fixed byte order gives the same digest on every processor.
    qToLittleEndian(value, bytes);
    digest.addData(QByteArrayView(bytes, sizeof bytes));
}

// Length first, so no two different pairs of texts give the same bytes.
template <typename Digest>
void addText(Digest &digest, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Counts UTF-8 bytes, not characters. "ab" then "c" feeds 2, ab, 1, c, while "a" then "bc"
    // feeds 1, a, 2, bc.
    addNumber(digest, utf8.size());
    digest.addData(utf8);
}

template <typename Digest>
QByteArray digestOf(Digest &digest, const ArchiveEntry &entry, QByteArrayView sampleBytes)
{
    // Stored digests depend on this text and on the order and width of what follows; changing any
    // of them makes existing entries fail their check.
    digest.addData("orvandel-archive-entry-1");
    addText(digest, entry.deviceAddress);
    addNumber(digest, entry.firstSampleMsecsSinceEpoch);
    addNumber(digest, entry.intervalSecs);
    addNumber(digest, entry.sampleCount);
    addNumber(digest, entry.downloadedMsecsSinceEpoch);
    addText(digest, entry.programVersion);
    // Only when known, so entries kept before they were noted keep their digest.
    if (!entry.workstation.isEmpty() || !entry.user.isEmpty()) {
        addText(digest, entry.workstation);
        addText(digest, entry.user);
    }
    addNumber(digest, sampleBytes.size());
    digest.addData(sampleBytes);
    return digest.result();
}

} // namespace

// Keep in step with the branches of entryDigest(), which returns empty for any other name.
bool isKnownDigest(const QString &name)
{
    return name == kSha256Digest || name == kBlake2b256Digest;
}

QByteArray entryDigest(const ArchiveEntry &entry, QByteArrayView sampleBytes)
{
    if (entry.digestAlgorithm == kSha256Digest) {
        Sha256 digest;
        return digestOf(digest, entry, sampleBytes);
    }
    if (entry.digestAlgorithm == kBlake2b256Digest) {
        QCryptographicHash digest(QCryptographicHash::Blake2b_256);
        return digestOf(digest, entry, sampleBytes);
    }
    return {};
}

} // namespace orvandel::archive
