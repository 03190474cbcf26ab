#pragma once
// Books kept private by the server itself: each book logs in as its own PostgreSQL role, and
// row-level security lets a role read and write its own book's rows only, and read the rows of
// the books that granted it a view. The operations below are what the books' code asks of the
// store; on a data file (and on the owner's own connection to a server) they take the path the
// data file always took, so the caller never asks which kind it talks to.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;

/// The owner's part of --init-server: the books' group role, the row-level security of every
/// table that holds a book's rows, and the functions the door login and the books call. Run
/// on the owner's connection; repeating it is harmless.
Result secure_server_books(RecordStore& store);

/// Whether this store keeps each book behind its own role: a secured server reached through a
/// login that is not the tables' owner (the family's "door"). False on a data file.
Result books_have_roles(RecordStore& store, bool& roles);

/// The role a book logs in as on this store's server (names are case-blind as in the data file:
/// "Mum" and "MUM" are one role); empty on a data file.
Result book_role(RecordStore& store, const QString& book, QString& role);

/// The names of every book, in the order they were added. A door login reads them through
/// the server's function: it may read no row.
Result read_book_names(RecordStore& store, QStringList& names);

/// Connects `store` to this run's server as the book's role with its password (the server
/// checks it); from then on every connection of the run logs in so. On a data file: connect().
/// `refused` tells a wrong book or password apart from a server that is not there.
Result log_in_as_book(RecordStore& store, const QString& book, const QString& password,
                      bool& refused);
/// A book copied in without a role (or there before the server was secured) has one that
/// awaits its first login. What the door may know of its stored password then: the stored
/// form's parameters and salt (empty for the older unsalted digest) and the length of the hash
/// part, never the hash part itself. `awaited` is false for every other book and on a data file.
struct FirstLogin {
    bool awaited = false;
    QString parameters;
    int hash_chars = 0;
};
Result read_first_login(RecordStore& store, const QString& book, FirstLogin& first);
/// The first login: the server compares `stored` (the stored form computed here from the typed
/// password and the parameters) with the row's and, when equal, lets the role log in with a
/// SCRAM verifier of `password` made here. Wrong ones are counted as recovery's answers are.
/// `outcome`: 0 done, -1 wrong, else the seconds to wait (nothing checked).
Result take_first_login(RecordStore& store, const QString& book, const QString& stored,
                        const QString& password, int& outcome);
/// On the owner's connection to a secured server: every book without a role gets one that
/// awaits its first login. A no-op on a data file and on a server not secured.
Result give_roleless_books_roles(RecordStore& store);

/// Back to the door login (after a logout, a failed login, or a deleted book).
void log_out_of_book();

/// Adds a book: the server makes its role with the password (only a SCRAM verifier made here
/// reaches the server) and its row; on a data file, its row. `password_hash` is the program's
/// own hash of the password, kept in the row as on a data file. `fill` writes the book's first
/// rows: in the same transaction on a data file, logged in as the new book on a server.
Result add_book_row(RecordStore& store, const QString& book, const QString& password,
                    const QString& password_hash, const std::function<Result(RecordStore&)>& fill);

/// Deletes every row of `book` in one transaction, `store` logged in as it (log_in_as_book).
/// `lists` takes the book out of the other books' name lists, in the same transaction on a data
/// file; a server does that itself, drops the book's role and goes back to the door login.
Result delete_book_rows(RecordStore& store, const QString& book,
                        const std::function<Result()>& lists);

/// Whether 记住密码 can work here: a server whose books are roles checks the book's own
/// password at every login, and a token of the remembered-password file is none.
Result remembered_logins_possible(RecordStore& store, bool& possible);

/// Sets the logged-in book's password on the server's role (a no-op on a data file, whose
/// row keeps the password alone); inside the transaction that writes the row's.
Result set_book_role_password(RecordStore& store, const QString& book, const QString& password);
/// After that transaction committed: the run's later connections log in with the new password.
void keep_book_password(const QString& password);

/// The books the logged-in book lets view its rows, where the server keeps the grants itself
/// (a book logged in as its role). Elsewhere `kept_by_server` is false and the caller reads
/// the books' gx lists as the data file keeps them.
struct ViewGrants {
    bool kept_by_server = false;
    QStringList viewers;
};
Result read_view_grants(RecordStore& store, ViewGrants& grants);
/// Grants or withdraws `viewer`'s view of the logged-in book's rows through the server, which
/// also writes the viewer's gx list; only with kept_by_server.
Result set_view_grant(RecordStore& store, const QString& viewer, bool granted);

/// Where the server checks the recovery answers (books_have_roles): the bcrypt the server
/// keeps of an answer's proof.
Result server_answer_hash(RecordStore& store, const QString& proof, QString& hash);
/// The book's two questions, read through the server's function by the door.
Result server_recovery_questions(RecordStore& store, const QString& book, bool& found,
                                 QString& question1, QString& question2);
/// Checks the proof of the answer to `question` (1 or 2) in the server's function, which counts
/// wrong answers and makes each try wait from the fifth in a row. `outcome`: 0 right, -1
/// wrong, else the seconds to wait (nothing checked). With `new_password`, a right answer sets
/// the book's password (its role's, and `new_hash` in its row) in the same call.
Result server_recovery_check(RecordStore& store, const QString& book, int question,
                             const QString& proof, const QString& new_password,
                             const QString& new_hash, int& outcome);

}  // namespace tw
