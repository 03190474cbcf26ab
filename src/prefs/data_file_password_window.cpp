/*
 * Shows the data file password form and passes what was typed to save_file_password. The
 * constructor loads form_ first, because has_password decides whether a box for the current
 * password exists. save copies the boxes into form_ and closes the dialog only on success, so a
 * refused, cancelled or failed attempt leaves it open for another try.
 */
#include "prefs/data_file_password_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls.h"
#include "ui/dialog_buttons.h"

namespace tw {

DataFilePasswordWindow::DataFilePasswordWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kFilePasswordTitle);
    setModal(true);
    load_file_password(form_);

    hint_ = ui::live_label(QStringLiteral("hint"), this);
    hint_->setWordWrap(true);
    ui::set_live_text(hint_, form_.hint);
    auto* form = new QFormLayout;
    if (form_.has_password) {
        current_ = ui::password_edit(this, QStringLiteral("当前密码"), QStringLiteral("current"));
        ui::add_row(form, QStringLiteral("当前密码："), current_);
    }
    password_ = ui::password_edit(this, QStringLiteral("新密码"), QStringLiteral("password"));
    confirmation_ =
        ui::password_edit(this, QStringLiteral("确认新密码"), QStringLiteral("confirmation"));
    ui::add_row(form, QStringLiteral("新密码："), password_);
    ui::add_row(form, QStringLiteral("确认新密码："), confirmation_);

    const ui::DialogButtons buttons = ui::dialog_buttons(this, QStringLiteral("确定"));
    connect(buttons.ok, &QPushButton::clicked, this, &DataFilePasswordWindow::save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint_);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    // Wide enough for the hint's longest sentence on one line: a line breaks between
    // sentences, never leaving a word or two alone on the last line.
    int widest = 0;
    // split removes the full stop, so it is put back before measuring. The change hint, for
    // example, yields two sentences and the wider one sets the minimum width.
    for (const QString& sentence : form_.hint.split(u'。', Qt::SkipEmptyParts))
        widest = std::max(widest, hint_->fontMetrics().horizontalAdvance(sentence + u'。'));
    hint_->setMinimumWidth(widest + 2);
    // The window is at least 360 wide, even when the hint needs less.
    resize(std::max(360, sizeHint().width()), sizeHint().height());
    (current_ ? current_ : password_)->setFocus();
}

void DataFilePasswordWindow::copy_out() {
    // current_ is null when the file has no password. The empty string is harmless then, as
    // save_file_password compares it only when has_password is set.
    form_.current = current_ ? current_->text() : QString();
    form_.password = password_->text();
    form_.confirmation = confirmation_->text();
}

void DataFilePasswordWindow::save() {
    copy_out();
    if (save_file_password(form_)) accept();
}

}  // namespace tw
