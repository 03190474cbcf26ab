#include "gifts/gift_type_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

GiftTypeWindow::GiftTypeWindow(QWidget* parent, std::function<void()> changed)
    : QDialog(parent), changed_(std::move(changed)) {
    setModal(true);
    setWindowTitle(QStringLiteral("礼尚往来类型管理"));
    resize(300, 360);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("types"));
    text_->setAccessibleName(QStringLiteral("类型"));
    text_->setTabChangesFocus(true);

    auto* hint = new QLabel(
        QStringLiteral("提示：每个类型请用分行来区分，即一行代表一个类型。修改后自动保存。"), this);
    hint->setWordWrap(true);
    problem_ = ui::live_label(QStringLiteral("problem"), this);
    problem_->setStyleSheet(QStringLiteral("color: #c00000"));
    problem_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(hint);
    layout->addWidget(problem_);
    load([this] { return load_gift_types(form_); });  // a failure is told beside the box
    text_->setPlainText(form_.text);

    connect(text_, &QPlainTextEdit::textChanged, this, &GiftTypeWindow::save);
}

void GiftTypeWindow::save() {
    form_.text = text_->toPlainText();
    const Result saved = save_gift_types(form_);  // a failure is told beside the box
    copy_in();
    if (saved && changed_) changed_();
}

// The text box is left alone: setting it would move the cursor while the user types.
void GiftTypeWindow::copy_in() { ui::set_live_text(problem_, form_.problem); }

}  // namespace tw
