/*
 * Makes and checks the stored forms of a book's password, and the tokens of a remembered login. A
 * new password goes through hash_secret; a check also accepts the older digest and reports it as
 * RightButOld, so the caller can tell that the stored form is outdated. stored_password_form works
 * the other way round, rebuilding the stored text from a password and known parameters. A
 * remembered login is a random token plus the hash derived from it.
 */
#include "books/book_password.h"

#include <sodium.h>

#include <QRegularExpression>
#include <algorithm>

#include "books/secret_answer.h"
#include "store/text.h"

namespace tw {
namespace {

constexpr size_t kTokenBytes = 32;

bool all_hex(const QString& text, qsizetype size) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    return text.size() == size && hex.match(text).hasMatch();
}

}  // namespace

Result hash_book_password(const QString& password, QString& hash) {
    return hash_secret(password.toUtf8(), hash);
}

// Lowercased first, since all_hex takes only small letters while an older digest may be in either
// case.
bool is_old_password_digest(const QString& stored) { return all_hex(stored.toLower(), 32); }

PasswordCheck check_book_password(const QString& password, const QString& stored) {
    if (secret_matches(password.toUtf8(), stored))
        return secret_hash_is_current(stored) ? PasswordCheck::Right : PasswordCheck::RightButOld;
    // The older form compares as it always did: the digest of the GBK text, any letter case.
    if (is_old_password_digest(stored) &&
        password_digest(password).compare(stored, Qt::CaseInsensitive) == 0)
        return PasswordCheck::RightButOld;
    return PasswordCheck::Wrong;
}

// Repeats the hash with the salt and costs in `parameters`, which must end in "$", and appends the
// result to them. `hash_chars` is the length of the encoded hash. Empty parameters mean the older
// digest; on failure `stored` is left empty.
Result stored_password_form(const QString& password, const QString& parameters, int hash_chars,
                            QString& stored) {
    stored.clear();
    if (parameters.isEmpty()) {
        stored = password_digest(password);
        return {};
    }
    // At most nine digits for each cost, so the conversions below cannot overflow.
    static const QRegularExpression shape(
        QStringLiteral("^\\$(argon2id|argon2i)\\$v=19\\$m=([0-9]{1,9}),t=([0-9]{1,9}),p=1\\$([A-Za-"
                       "z0-9+/]+)\\$$"));
    const QRegularExpressionMatch m = shape.match(parameters);
    const Result unknown = Result::failure(QStringLiteral("无法识别帐本密码的存储形式"));
    if (!m.hasMatch() || sodium_init() < 0) return unknown;
    const int alg =
        m.captured(1) == u"argon2id" ? crypto_pwhash_ALG_ARGON2ID13 : crypto_pwhash_ALG_ARGON2I13;
    const unsigned long long ops = m.captured(3).toULongLong();
    // The text gives memory in KiB and libsodium takes bytes: m=65536 becomes 67108864.
    const size_t mem = size_t(m.captured(2).toULongLong()) * 1024;
    const QByteArray salt_text = m.captured(4).toLatin1();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    size_t salt_size = 0;
    if (sodium_base642bin(salt, sizeof salt, salt_text.constData(), size_t(salt_text.size()),
                          nullptr, &salt_size, nullptr,
                          sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0 ||
        salt_size != sizeof salt)
        return unknown;
    // Unpadded base64: n bytes take ceil(4n/3) characters.
    const size_t bytes = size_t(std::max(hash_chars, 0)) * 3 / 4;
    // Encoding the byte count again exposes impossible lengths: 43 characters give 32 bytes and 43
    // again, but 41 give 30 bytes, which need only 40. A negative length became 0 and fails the
    // minimum.
    if (bytes < crypto_pwhash_BYTES_MIN || bytes > 64 || (bytes * 4 + 2) / 3 != size_t(hash_chars))
        return unknown;
    const QByteArray secret = password.toUtf8();
    QByteArray out(qsizetype(bytes), Qt::Uninitialized);
    if (ops < crypto_pwhash_opslimit_min() || mem < crypto_pwhash_memlimit_min() ||
        crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), bytes, secret.constData(),
                      size_t(secret.size()), salt, ops, mem, alg) != 0)
        return unknown;
    // The encoded length counts the closing NUL, at which fromLatin1 stops below.
    QByteArray text(
        qsizetype(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)),
        Qt::Uninitialized);
    sodium_bin2base64(text.data(), size_t(text.size()),
                      reinterpret_cast<const unsigned char*>(out.constData()), bytes,
                      sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    stored = parameters + QString::fromLatin1(text.constData());
    return {};
}

RememberedLogin new_remembered_login() {
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    RememberedLogin login;
    login.token = QString::fromLatin1(bytes.toHex());
    login.hash = remembered_login_hash(login.token);
    return login;
}

bool is_remembered_token(const QString& text) { return all_hex(text, kTokenBytes * 2); }

// Hashes the 32 bytes behind the 64 hex digits, not the text, and without a key or salt, so one
// token gives the same hash each time. Text of another shape gives an empty string, which callers
// must not take for a hash.
QString remembered_login_hash(const QString& token) {
    if (!is_remembered_token(token)) return {};
    const QByteArray bytes = QByteArray::fromHex(token.toLatin1());
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       size_t(bytes.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

}  // namespace tw
