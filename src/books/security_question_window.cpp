/*
 * Shows the two security questions and their answers as a form and saves them. Data passes through
 * form_: copy_in puts it on screen, copy_out reads it back, and save hands it to
 * save_security_questions.
 */
#include "books/security_question_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

SecurityQuestionWindow::SecurityQuestionWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("密码问题设置"));
    setModal(true);

    auto question = [this](const QString& caption, const QString& name) {
        QComboBox* box = ui::combo_box(this, caption, name, true);
        // Pressing Enter on a typed question must not add it to the presets. The line edit used
        // next exists only in an editable box.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->lineEdit()->setMaxLength(ui::kTextLimit);
        box->setMinimumContentsLength(16);
        return box;
    };
    question1_ = question(QStringLiteral("问题一"), QStringLiteral("question1"));
    answer1_ = ui::line_edit(this, QStringLiteral("答案一"), QStringLiteral("answer1"));
    question2_ = question(QStringLiteral("问题二"), QStringLiteral("question2"));
    answer2_ = ui::line_edit(this, QStringLiteral("答案二"), QStringLiteral("answer2"));

    auto* form = new QFormLayout;
    ui::add_row(form, QStringLiteral("问题一："), question1_);
    ui::add_row(form, QStringLiteral("答案一："), answer1_);
    ui::add_row(form, QStringLiteral("问题二："), question2_);
    ui::add_row(form, QStringLiteral("答案二："), answer2_);

    auto* submit = ui::push_button(this, QStringLiteral("提 交 修 改"), QStringLiteral("submit"));
    submit->setDefault(true);
    connect(submit, &QPushButton::clicked, this, &SecurityQuestionWindow::save);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(submit, 0, Qt::AlignRight);

    // copy_in writes to all four input widgets, and their pointers have no initial value, so
    // loading comes after they are created.
    load([&] { return load_security_questions(form_); });
    resize(380, sizeHint().height());
    question1_->setFocus();
}

void SecurityQuestionWindow::copy_in() {
    // Filling a combo box can change its edit text, so the presets go in before the current
    // question is set.
    for (QComboBox* box : {question1_, question2_}) ui::set_items(box, form_.presets, {});
    question1_->setEditText(form_.question1);
    question2_->setEditText(form_.question2);
    ui::set_text(answer1_, form_.answer1);
    ui::set_text(answer2_, form_.answer2);
    // Qt shows a placeholder only while the field is empty, so the hint never becomes part of an
    // answer.
    answer1_->setPlaceholderText(form_.answer_hint);
    answer2_->setPlaceholderText(form_.answer_hint);
}

void SecurityQuestionWindow::copy_out() {
    // For an editable box currentText is the text in its edit field, so a question of the user's
    // own counts as well as a preset.
    form_.question1 = question1_->currentText();
    form_.answer1 = answer1_->text();
    form_.question2 = question2_->currentText();
    form_.answer2 = answer2_->text();
}

void SecurityQuestionWindow::save() {
    // The dialog closes on success only; after a failure it stays open with what was typed.
    if (run([this] { return save_security_questions(form_); })) accept();
}

}  // namespace tw
