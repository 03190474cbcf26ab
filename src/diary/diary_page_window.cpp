/*
 * Shows one diary page in a modal dialog for writing, editing or viewing. The window works on its
 * own copy of the page: copy_in fills the boxes from it, copy_out takes the typed text back, and
 * the load and save functions of the diary work on that copy.
 */
#include "diary/diary_page_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "store/clock.h"
#include "ui/controls.h"

namespace tw {

DiaryPageWindow::DiaryPageWindow(const DiaryPage& page, QWidget* parent)
    : QDialog(parent), page_(page) {
    setModal(true);
    resize(694, 501);

    title_ = ui::line_edit(this, QStringLiteral("日记标题"), QStringLiteral("title"));
    content_ = new QPlainTextEdit(this);
    content_->setObjectName(QStringLiteral("content"));
    // Tab moves on to the next control instead of typing a tab into the text.
    content_->setTabChangesFocus(true);
    save_ = ui::push_button(this, QStringLiteral("保  存"), QStringLiteral("save"));
    save_->setAccessibleName(QStringLiteral("保存"));
    save_->setShortcut(QKeySequence::Save);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ui::caption(QStringLiteral("日记标题："), title_, this), 0, 0);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(ui::caption(QStringLiteral("日记内容："), content_, this), 1, 0, Qt::AlignTop);
    grid->addWidget(content_, 1, 1);
    grid->addWidget(save_, 2, 1, Qt::AlignRight);
    grid->setRowStretch(1, 1);

    connect(save_, &QPushButton::clicked, this, &DiaryPageWindow::save_clicked);

    load([&] { return load_diary_page(page_); });
    title_->setFocus();
}

void DiaryPageWindow::copy_in() {
    setWindowTitle(page_.window_title);
    ui::set_text(title_, page_.title);
    // Setting the text resets the cursor and the undo history, so it is left alone when nothing
    // differs.
    if (content_->toPlainText() != page_.content) content_->setPlainText(page_.content);
    save_->setEnabled(page_.save_enabled);
    title_->setReadOnly(!page_.save_enabled);
    content_->setReadOnly(!page_.save_enabled);
}

void DiaryPageWindow::copy_out() {
    page_.title = title_->text();
    page_.content = content_->toPlainText();
}

void DiaryPageWindow::save_clicked() {
    copy_out();
    // Only a stored page closes the window; after a refusal it stays open with the typed text.
    if (save_diary_page(page_, clock_now())) accept();
    copy_in();
}

}  // namespace tw
