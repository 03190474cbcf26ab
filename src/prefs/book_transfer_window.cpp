/*
 * Builds one modal dialog for both directions of a book transfer and moves its values between the
 * boxes and form_. The constructor fills form_ first, then creates only the boxes that this form
 * and direction need, so a null pointer marks a box that is absent. copy_in and copy_out test
 * those pointers before they touch a box. Actions on form_ go through run, and the dialog is
 * accepted only when the transfer reports success.
 */
#include "prefs/book_transfer_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/dialog_buttons.h"

namespace tw {

BookTransferWindow::BookTransferWindow(bool upload, QWidget* parent) : QDialog(parent) {
    setModal(true);
    // form_ must be filled before any row is built, because asks_server decides below whether the
    // address boxes or the source label appear.
    load_book_transfer(form_, upload);
    setWindowTitle(upload ? kUploadTitle : kDownloadTitle);

    auto* form = new QFormLayout;
    if (form_.asks_server) {
        url_ = ui::line_edit(this, QStringLiteral("服务器地址"), QStringLiteral("url"));
        url_->setPlaceholderText(QStringLiteral("postgresql://用户@主机/数据库"));
        url_->setMinimumWidth(320);
        server_password_ = ui::password_edit(this, QStringLiteral("服务器密码"),
                                             QStringLiteral("server_password"));
        ui::add_row(form, QStringLiteral("服务器地址："), url_);
        ui::add_row(form, QStringLiteral("服务器密码："), server_password_);
        // A password pasted into the address leaves it at once for the masked box.
        connect(url_, &QLineEdit::editingFinished, this,
                [this] { run([this] { take_password_from_url(form_); }); });
    } else {
        source_ = ui::live_label(QStringLiteral("source"), this);
        form->addRow(source_);
    }
    // An upload leaves file_, password_ and confirmation_ null. They are created together, so the
    // copy methods test file_ for all three.
    if (!upload) {
        file_ = ui::line_edit(this, QStringLiteral("数据文件"), QStringLiteral("file"));
        auto* choose = ui::push_button(this, QStringLiteral("选择…"), QStringLiteral("choose"));
        connect(choose, &QPushButton::clicked, this, &BookTransferWindow::choose_file);
        auto* row = new QHBoxLayout;
        row->addWidget(file_, 1);
        row->addWidget(choose);
        form->addRow(ui::caption(QStringLiteral("数据文件："), file_, this), row);
        password_ =
            ui::password_edit(this, QStringLiteral("数据文件密码"), QStringLiteral("password"));
        confirmation_ =
            ui::password_edit(this, QStringLiteral("确认密码"), QStringLiteral("confirmation"));
        ui::add_row(form, QStringLiteral("数据文件密码："), password_);
        ui::add_row(form, QStringLiteral("确认密码："), confirmation_);
    }

    const ui::DialogButtons buttons =
        ui::dialog_buttons(this, upload ? QStringLiteral("上传") : QStringLiteral("下载"));
    connect(buttons.ok, &QPushButton::clicked, this, &BookTransferWindow::transfer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    // The step is empty because form_ was already loaded at the top.
    load([] {});
    // An upload that doesn't ask for the server has neither box, so the focus is left to Qt.
    if (url_)
        url_->setFocus();
    else if (file_)
        file_->setFocus();
}

void BookTransferWindow::copy_in() {
    if (url_) {
        ui::set_text(url_, form_.url);
        ui::set_text(server_password_, form_.server_password);
    }
    if (source_) ui::set_live_text(source_, form_.source);
    if (file_) {
        ui::set_text(file_, form_.file);
        ui::set_text(password_, form_.password);
        ui::set_text(confirmation_, form_.confirmation);
    }
}

// Fields whose boxes were not created keep the value they already have in form_.
void BookTransferWindow::copy_out() {
    if (url_) {
        form_.url = url_->text();
        form_.server_password = server_password_->text();
    }
    if (file_) {
        form_.file = file_->text();
        form_.password = password_->text();
        form_.confirmation = confirmation_->text();
    }
}

void BookTransferWindow::choose_file() {
    const QString file = QFileDialog::getSaveFileName(this, kDownloadTitle,
                                                      QDir::homePath() + QStringLiteral("/db.mdb"),
                                                      QStringLiteral("*.mdb"));
    // A cancelled dialog returns an empty name, which must not wipe a path chosen earlier. Only
    // the box changes here; form_.file follows in copy_out.
    if (!file.isEmpty()) file_->setText(file);
}

void BookTransferWindow::transfer() {
    if (run([this] { return transfer_books(form_); })) accept();
}

}  // namespace tw
