#pragma once
// Security questions, password change and password recovery of a book. The change-password
// and security-question windows are these structs and operations on screen.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "store/record_store.h"

namespace tw {

/// The preset questions of both question boxes, in order.
QStringList preset_questions();

/// The values of the change-password window's controls.
struct ChangePasswordForm {
    QString password;
    QString confirmation;
};

/// "修改": sets the current book's password. Refusals, failures and the success are told to
/// the user here; ok when changed (the window then closes).
Result change_password(const ChangePasswordForm& form);

/// The values of the security-question window's controls. Saved answers are secrets: they
/// never come back into the form, the answer boxes only say that some were saved.
struct SecurityQuestionForm {
    QStringList presets = preset_questions();  // the items of both question boxes
    QString question1;
    QString answer1;
    QString question2;
    QString answer2;
    QString answer_hint;  // the answer boxes' placeholder
    bool saved = false;   // the book has saved questions
};

/// The window opens: the current book's saved questions. A data file that cannot be read is
/// told to the user; the form then stays empty.
Result load_security_questions(SecurityQuestionForm& form);
/// "提 交 修 改": both questions and both answers are needed; answers are stored hashed. Ok when
/// saved (the window then closes); everything else is told to the user here.
Result save_security_questions(const SecurityQuestionForm& form);

/// The recovery tab's lookup of a user name: the two questions when the book saved some.
struct RecoveryQuestions {
    Result result;  // a failed read, never taken for "no such book"
    bool found = false;
    QString question1;
    QString question2;
};
RecoveryQuestions look_up_recovery(RecordStore& store, const QString& book);
/// After this many wrong answers in a row for a book, each further try waits.
inline constexpr int kFreeRecoveryTries = 5;
inline constexpr int kRecoveryWaitSeconds = 30;

struct RecoveryCheck {
    bool right = false;
    /// Not checked: the book's tries wait this many seconds more.
    int wait_seconds = 0;
};
/// Checks the answer against the hash of the chosen question (the first when `question`
/// equals `kept_question1`, else the second); `right` is false for a book without questions.
/// Wrong answers are counted in the data file, so a restart does not reset them; from the
/// fifth in a row each further try waits kRecoveryWaitSeconds after `now`. A right answer
/// clears the count. A failed read or write is a failure, never a wrong answer.
Result check_recovery_answer(RecordStore& store, const QString& book, const QString& question,
                             const QString& kept_question1, const QString& answer,
                             const QDateTime& now, RecoveryCheck& check);

}  // namespace tw
