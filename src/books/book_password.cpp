#include "books/book_password.h"

#include <sodium.h>

#include <QRegularExpression>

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

RememberedLogin new_remembered_login() {
    QByteArray bytes(kTokenBytes, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    RememberedLogin login;
    login.token = QString::fromLatin1(bytes.toHex());
    login.hash = remembered_login_hash(login.token);
    return login;
}

bool is_remembered_token(const QString& text) { return all_hex(text, kTokenBytes * 2); }

QString remembered_login_hash(const QString& token) {
    if (!is_remembered_token(token)) return {};
    const QByteArray bytes = QByteArray::fromHex(token.toLatin1());
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(bytes.constData()),
                       size_t(bytes.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
}

}  // namespace tw
