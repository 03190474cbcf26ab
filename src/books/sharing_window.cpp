/*
 * Shows the two check lists of a SharingForm side by side and saves the ticks. copy_in fills the
 * lists from form_, copy_out reads the ticks back, and confirm passes the form to confirm_sharing.
 * Rows and form items are matched by position, so both must keep the same order.
 */
#include "books/sharing_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "store/messenger.h"

namespace tw {
namespace {

QListWidget* check_list(QWidget* parent, const QString& caption, const QString& name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Drops the colon that ends the caption, which a screen reader's name does not need.
    list->setAccessibleName(caption.chopped(1));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

void fill(QListWidget* list, const std::vector<SharingItem>& items) {
    list->clear();
    for (const SharingItem& item : items) {
        // Giving the list as parent appends the row and makes the list its owner, so clear()
        // deletes it.
        auto* row = new QListWidgetItem(item.name, list);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(item.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Gives the keyboard a row to start from; an empty list has none to select.
    if (list->count() > 0) list->setCurrentRow(0);
}

void read_back(const QListWidget* list, std::vector<SharingItem>& items) {
    // Row i belongs to items[i] as fill laid them out, so sorting the widget would put ticks on
    // the wrong books. The double bound covers a list and a vector of different lengths.
    for (int i = 0; i < list->count() && i < int(items.size()); ++i)
        items[size_t(i)].checked = list->item(i)->checkState() == Qt::Checked;
}

}  // namespace

SharingWindow::SharingWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("帐目共享设置"));

    const QString grant_caption = QStringLiteral("我的帐目愿意共享给以下选中的用户查看：");
    const QString view_caption = QStringLiteral("我要查看以下选中的用户帐目：");
    grants_ = check_list(this, grant_caption, QStringLiteral("grants"));
    views_ = check_list(this, view_caption, QStringLiteral("views"));
    auto* grant_label = new QLabel(grant_caption, this);
    // A buddy ties the label to its list for keyboard access and assistive tools.
    grant_label->setBuddy(grants_);
    grant_label->setWordWrap(true);
    auto* view_label = new QLabel(view_caption, this);
    view_label->setBuddy(views_);
    view_label->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("确  定"), this);
    ok->setObjectName(QStringLiteral("confirm"));
    ok->setAccessibleName(QStringLiteral("确定"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &SharingWindow::confirm);

    auto* grid = new QGridLayout(this);
    grid->addWidget(grant_label, 0, 0);
    grid->addWidget(view_label, 0, 1);
    grid->addWidget(grants_, 1, 0);
    grid->addWidget(views_, 1, 1);
    grid->addWidget(ok, 2, 0, 1, 2, Qt::AlignHCenter);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(560, 320);

    // A failed connection leaves both lists empty; saving then says why.
    load([&] { return load_sharing(form_, store_); });
}

void SharingWindow::copy_in() {
    fill(grants_, form_.grants);
    fill(views_, form_.views);
}

void SharingWindow::copy_out() {
    read_back(grants_, form_.grants);
    read_back(views_, form_.views);
}

void SharingWindow::confirm() {
    // confirm_sharing sees only form_, so the ticks must be copied out first. If saving fails the
    // window stays open with the ticks as set.
    copy_out();
    if (confirm_sharing(form_, store_)) accept();
}

}  // namespace tw
