/*
 * Lists the skins and puts a newly chosen one into use at once, with a picture of the main window
 * beside the list. The constructor fills the list, selects the current skin and only then connects
 * the list's signal. From there a change of row runs current_changed, which passes the skin to
 * choose_skin, updates the status text and calls show_picture.
 */
#include "prefs/skin_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "prefs/skins.h"
#include "store/settings.h"
#include "ui/list_columns.h"

namespace tw {

SkinWindow::SkinWindow(QWidget* main_window, QWidget* parent)
    : QDialog(parent), main_window_(main_window) {
    setModal(true);
    setWindowTitle(QStringLiteral("皮肤设置"));

    list_ = new QTableWidget(kSkinCount, 2, this);
    list_->setObjectName(QStringLiteral("skins"));
    list_->setAccessibleName(QStringLiteral("皮肤列表"));
    list_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("皮肤名称")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(22);
    // Skin numbers start at 1 and rows at 0, so skin 13 sits in row 12.
    for (int n = 1; n <= kSkinCount; ++n) {
        list_->setItem(n - 1, 0, new QTableWidgetItem(QString::number(n)));
        list_->setItem(n - 1, 1, new QTableWidgetItem(skin_name(n)));
    }
    ui::fit_columns(list_);
    // As wide as the names need: the picture beside it takes the rest.
    list_->setFixedWidth(ui::content_width(list_, 0) + ui::content_width(list_, 1) +
                         list_->verticalScrollBar()->sizeHint().width() + 2 * list_->frameWidth());

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("picture"));
    picture_->setAccessibleName(QStringLiteral("主界面预览"));
    // show_picture scales its shot to the same 400 × 370; change the two together.
    picture_->setFixedSize(400, 370);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);

    status_ = new QStatusBar(this);
    status_->setSizeGripEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(list_);
    row->addWidget(picture_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(status_);

    // This is -1 when the stored number is not a skin; the list then gets no current row here.
    const int current = skin_row(skin_number());
    if (current >= 0) {
        list_->setCurrentCell(current, 0);
        list_->scrollToItem(list_->item(current, 0), QAbstractItemView::PositionAtCenter);
    }
    status_->showMessage(
        current >= 0
            ? QStringLiteral("当前皮肤：%1 %2").arg(skin_number()).arg(skin_name(skin_number()))
            : QStringLiteral("没有选用皮肤"));
    // Connected after setCurrentCell above, which would otherwise choose the current skin again
    // just by opening the window.
    connect(list_, &QTableWidget::currentCellChanged, this,
            [this](int now, int, int previous, int) {
                // The signal also comes when the current cell moves between the two columns of one
                // row, where the skin stays the same.
                if (now != previous) current_changed(now);
            });
    list_->setFocus();
    show_picture();
}

void SkinWindow::current_changed(int row) {
    // The table reports row -1 when it no longer has a current cell.
    if (row < 0) return;
    const int n = list_->item(row, 0)->text().toInt();
    (void)choose_skin(n);  // a failure was told; the skin shows either way
    status_->showMessage(QStringLiteral("当前皮肤：%1 %2").arg(n).arg(skin_name(n)));
    show_picture();
}

void SkinWindow::show_picture() {
    // The QPointer turns null once the main window is destroyed.
    if (!main_window_) {
        picture_->clear();
        return;
    }
    // The main window drawn in the look just applied, even when it is hidden or covered.
    main_window_->ensurePolished();
    const QPixmap shot = main_window_->grab();
    // Stretched to the full size without keeping proportions: a 1000 × 740 window shrinks to 0.4
    // of its width but 0.5 of its height.
    picture_->setPixmap(shot.scaled(400, 370, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace tw
