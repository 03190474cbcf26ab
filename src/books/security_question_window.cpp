#include "books/security_question_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/password_protection.h"

namespace tw {
namespace {

constexpr int kTextLimit = 255;

}  // namespace

SecurityQuestionWindow::SecurityQuestionWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("密码问题设置"));
    setModal(true);

    auto question = [this](const QString& caption, const QString& name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setAccessibleName(caption);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(preset_questions());
        box->setCurrentIndex(-1);
        box->lineEdit()->setMaxLength(kTextLimit);
        box->setMinimumContentsLength(16);
        return box;
    };
    auto answer = [this](const QString& caption, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAccessibleName(caption);
        edit->setMaxLength(kTextLimit);
        return edit;
    };
    question1_ = question(QStringLiteral("问题一："), QStringLiteral("question1"));
    answer1_ = answer(QStringLiteral("答案一："), QStringLiteral("answer1"));
    question2_ = question(QStringLiteral("问题二："), QStringLiteral("question2"));
    answer2_ = answer(QStringLiteral("答案二："), QStringLiteral("answer2"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("问题一："), question1_);
    form->addRow(QStringLiteral("答案一："), answer1_);
    form->addRow(QStringLiteral("问题二："), question2_);
    form->addRow(QStringLiteral("答案二："), answer2_);

    auto* submit = new QPushButton(QStringLiteral("提 交 修 改"), this);
    submit->setObjectName(QStringLiteral("submit"));
    submit->setDefault(true);
    connect(submit, &QPushButton::clicked, this, &SecurityQuestionWindow::save);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(submit, 0, Qt::AlignRight);

    // Saved answers are secrets: only the questions come back.
    const SavedQuestions saved = load_security_questions();
    if (saved.found) {
        question1_->setEditText(saved.question1);
        question2_->setEditText(saved.question2);
        const QString hint = QStringLiteral("已保存，不显示；修改时请重新输入");
        answer1_->setPlaceholderText(hint);
        answer2_->setPlaceholderText(hint);
    }
    resize(380, sizeHint().height());
}

void SecurityQuestionWindow::save() {
    if (save_security_questions(question1_->currentText(), answer1_->text(),
                                question2_->currentText(), answer2_->text()))
        accept();
}

}  // namespace tw
