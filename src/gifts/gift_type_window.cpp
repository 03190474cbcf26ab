#include "gifts/gift_type_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gifts/gift_types.h"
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
    // The file's own line breaks are CR LF; the box shows plain lines.
    QString text = read_gift_types_text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(text);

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

    connect(text_, &QPlainTextEdit::textChanged, this, &GiftTypeWindow::save);
}

void GiftTypeWindow::save() {
    // A failed save is told beside the box: a message box on every keystroke would be worse.
    const Result saved = write_gift_types(text_->toPlainText());
    ui::set_live_text(problem_, saved ? QString() : QStringLiteral("未能保存：") + saved.error());
    if (saved && changed_) changed_();
}

}  // namespace tw
