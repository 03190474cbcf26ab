#pragma once
// Security questions, password change and password recovery of a book.
#include <QString>
#include <QStringList>

#include "store/record_store.h"

namespace tw {

/// The preset questions of both question boxes, in order.
QStringList preset_questions();

/// What the security-question window shows: the saved questions, never the answers.
struct SavedQuestions {
    bool found = false;
    QString question1;
    QString question2;
};

/// The current book's questions; nothing when the data file does not open.
SavedQuestions load_security_questions();
/// "提 交 修 改": both questions and both answers are needed; answers are stored hashed.
/// True when saved (the window then closes).
bool save_security_questions(const QString& question1, const QString& answer1,
                             const QString& question2, const QString& answer2);

/// "修改": sets the current book's password. True when changed (the window then closes).
bool change_password(const QString& password, const QString& confirmation);

/// The recovery tab's lookup of a user name: the two questions when the book saved some.
struct RecoveryQuestions {
    bool found = false;
    QString question1;
    QString question2;
};
RecoveryQuestions look_up_recovery(RecordStore& store, const QString& book);
/// Checks the answer against the hash of the chosen question (the first when `question`
/// equals `kept_question1`, else the second).
bool answer_is_right(RecordStore& store, const QString& book, const QString& question,
                     const QString& kept_question1, const QString& answer);

/// Title and text of a write that failed.
void report_write_failure(const QString& detail);

}  // namespace tw
