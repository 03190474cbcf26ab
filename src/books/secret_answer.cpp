#include "books/secret_answer.h"

#include <sodium.h>

#include <mutex>

namespace tw {
namespace {

// Argon2id with a small memory cost: a login or recovery is one attempt at a time on this
// desktop, and a check holds its memory on top of the program's. 7 MiB with five passes is as
// hard to attack as 19 MiB with two (OWASP's equal settings) and no slower than 16 MiB with two.
unsigned long long ops_limit = 5;
size_t mem_limit = 7u * 1024u * 1024u;

bool sodium_ready() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = sodium_init() >= 0; });
    return ok;
}

}  // namespace

QString fold_latin_case(const QString& answer) {
    QString out = answer;
    for (QChar& c : out)
        if (c.script() == QChar::Script_Latin) c = c.toLower();
    return out;
}

Result hash_secret(const QByteArray& secret, QString& hash) {
    hash.clear();
    if (!sodium_ready()) return Result::failure(QStringLiteral("加密库 libsodium 无法启动"));
    char out[crypto_pwhash_STRBYTES];
    // Fails only when the memory for the hash cannot be had.
    if (crypto_pwhash_str(out, secret.constData(), size_t(secret.size()), ops_limit, mem_limit) !=
        0)
        return Result::failure(QStringLiteral("内存不足，无法加密"));
    hash = QString::fromLatin1(out);
    return {};
}

bool secret_matches(const QByteArray& secret, const QString& stored_hash) {
    if (!sodium_ready()) return false;
    const QByteArray hash = stored_hash.toLatin1();
    if (!hash.startsWith("$argon2") || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.constData(), secret.constData(), size_t(secret.size())) ==
           0;
}

bool secret_hash_is_current(const QString& stored_hash) {
    if (!sodium_ready()) return false;
    const QByteArray hash = stored_hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(hash.constData(), ops_limit, mem_limit) == 0;
}

void use_lowest_secret_cost() {
    ops_limit = crypto_pwhash_OPSLIMIT_MIN;
    mem_limit = crypto_pwhash_MEMLIMIT_MIN;
}

Result hash_answer(const QString& answer, QString& hash) {
    return hash_secret(fold_latin_case(answer).toUtf8(), hash);
}

Result answer_proof(const QString& book, const QString& answer, QString& proof) {
    proof.clear();
    if (!sodium_ready()) return Result::failure(QStringLiteral("加密库 libsodium 无法启动"));
    // The salt is the book's: the same answer gives the same proof for that book alone.
    const QByteArray name = QByteArrayLiteral("tallowick answer:") + book.toLower().toUtf8();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char*>(name.constData()),
                       size_t(name.size()), nullptr, 0);
    const QByteArray secret = fold_latin_case(answer).toUtf8();
    unsigned char out[32];
    if (crypto_pwhash(out, sizeof out, secret.constData(), size_t(secret.size()), salt, ops_limit,
                      mem_limit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return Result::failure(QStringLiteral("内存不足，无法加密"));
    proof = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex());
    return {};
}

bool answer_matches(const QString& answer, const QString& stored_hash) {
    return secret_matches(fold_latin_case(answer).toUtf8(), stored_hash);
}

}  // namespace tw
