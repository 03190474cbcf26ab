#pragma once
// Security answers are secrets: only a salted Argon2id hash of each is stored.
#include <QString>

#include "store/result.h"

namespace tw {

/// A self-describing salted Argon2id string ("$argon2id$…") of `secret` into `hash`.
Result hash_secret(const QByteArray& secret, QString& hash);
/// True when `secret` matches the stored string; anything but a valid one never does.
bool secret_matches(const QByteArray& secret, const QString& stored_hash);

/// True when `stored_hash` is a valid string made with the costs hash_secret uses now.
bool secret_hash_is_current(const QString& stored_hash);

/// From now on this process hashes at libsodium's lowest cost: for tests, where the hashing is
/// not what they check. The program never calls it.
void use_lowest_secret_cost();

/// The answer with Latin letters in one case, so "Bob" and "BOB" are the same answer.
QString fold_latin_case(const QString& answer);

/// A self-describing hash string ("$argon2id$…") of the folded answer into `hash`.
Result hash_answer(const QString& answer, QString& hash);

/// Where a server checks the answers: the folded answer's Argon2id of the book's own salt, as
/// hex. The server keeps only a bcrypt of it, and the answer itself never leaves this machine.
Result answer_proof(const QString& book, const QString& answer, QString& proof);

/// True when the folded answer matches the stored hash; anything but a valid hash never does.
bool answer_matches(const QString& answer, const QString& stored_hash);

}  // namespace tw
