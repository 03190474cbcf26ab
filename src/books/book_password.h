#pragma once
// A book's password and its remembered logins, kept so that reading the data file or the
// remembered-password file never gives the password or a way in elsewhere.
//
// - The password is stored as a salted Argon2id string of its UTF-8 text. Older files hold the
//   unsalted MD5 of its GBK text, or a string of other costs; such a password still logs in
//   and is then stored anew.
// - A remembered login is a random token: the remembered-password file holds the token, the
//   data file only its hash, so the file opens no other copy of the data file.
#include <QString>

#include "store/result.h"

namespace tw {

/// The stored form of a new password into `hash` ("$argon2id$…").
Result hash_book_password(const QString& password, QString& hash);

enum class PasswordCheck {
    Wrong,
    Right,
    /// Right, against an older file's digest or a string of other costs: store
    /// hash_book_password's form now.
    RightButOld,
};
PasswordCheck check_book_password(const QString& password, const QString& stored);

/// Whether `stored` is the older digest form (a 32-digit hex MD5).
bool is_old_password_digest(const QString& stored);

/// The stored form `password` takes under `parameters`, a stored form without its hash part
/// ("$argon2id$v=19$m=…,t=…,p=1$<salt>$"), whose hash part is `hash_chars` long; empty
/// `parameters` are the older digest's (no salt). Lets a server compare it with what it keeps
/// without handing out the hash part. A failure for parameters this program cannot compute.
Result stored_password_form(const QString& password, const QString& parameters, int hash_chars,
                            QString& stored);

/// A new remembered login: 32 random bytes as 64 hex digits, and the hash the data file keeps.
struct RememberedLogin {
    QString token;
    QString hash;
};
RememberedLogin new_remembered_login();
/// The hash of a token as the data file keeps it (BLAKE2b-256, hex); "" for anything that is
/// not a token, so no stored value matches it.
QString remembered_login_hash(const QString& token);
/// Whether `text` has a token's shape (64 hex digits).
bool is_remembered_token(const QString& text);

}  // namespace tw
