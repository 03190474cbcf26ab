/*
 * Lets the user pick four colours and shows them on swatch buttons and two preview lines.
 * form_.colours holds the state as BGR numbers, and slot maps a Picker to its number for reading
 * and writing alike. A click runs pick, then set_colour, which stores the choice and repaints
 * through copy_in. Nothing reaches the disk until save hands form_ to save_colours.
 */
#include "prefs/colour_window.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {
namespace {

// color.ini keeps 0x00BBGGRR.
QColor to_qcolor(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The inverse of to_qcolor, with red in the lowest byte: red 255, green 128, blue 0 gives
// 0x000080FF. Alpha is dropped.
quint32 to_bgr(QColor c) {
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Returns a reference so that one mapping serves both reading and assigning. IncomeBack breaks out
// to the last return, which leaves no path without a value.
quint32& slot(LedgerColours& c, ColourWindow::Picker p) {
    switch (p) {
        case ColourWindow::ExpenseText:
            return c.expense.text;
        case ColourWindow::ExpenseBack:
            return c.expense.back;
        case ColourWindow::IncomeText:
            return c.income.text;
        case ColourWindow::IncomeBack:
            break;
    }
    return c.income.back;
}

QIcon swatch(QColor colour) {
    QPixmap pix(28, 16);
    pix.fill(colour);
    QPainter p(&pix);
    p.setPen(Qt::gray);
    // A one-pixel pen draws a rectangle one pixel larger than its size, so 27 by 15 outlines the
    // whole 28 by 16 pixmap. The grey edge keeps a white swatch visible on a light button.
    p.drawRect(0, 0, pix.width() - 1, pix.height() - 1);
    return QIcon(pix);
}

void paint_preview(QLabel* label, QColor text, QColor back) {
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; padding: 4px; }")
                             .arg(text.name(), back.name()));
}

}  // namespace

ColourWindow::ColourWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("收支颜色设置"));

    // Captions and names follow the order of Picker, because the loop index is cast to a Picker.
    // Reordering one of the three means reordering all.
    const QString captions[4] = {
        QStringLiteral("支出-文字颜色："), QStringLiteral("支出-背景颜色："),
        QStringLiteral("收入-文字颜色："), QStringLiteral("收入-背景颜色：")};
    const char* names[4] = {"expense_text", "expense_back", "income_text", "income_back"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QStringLiteral("选择…"), this);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setIconSize(QSize(28, 16));
        auto* label = new QLabel(captions[i], this);
        label->setBuddy(button);
        button->setAccessibleName(captions[i].chopped(1));
        // i is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [this, i] { pick(Picker(i)); });
        pickers_[i] = button;
        // Rows 0 and 2 hold the pickers, leaving 1 and 3 for the previews. For i = 3 the label
        // lands in row 2, column 2 and its button in column 3.
        const int row = i < 2 ? 0 : 2;
        const int column = (i % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(button, row, column + 1);
    }
    expense_preview_ = new QLabel(QStringLiteral("Tallowick支出颜色预览"), this);
    expense_preview_->setObjectName(QStringLiteral("expense_preview"));
    expense_preview_->setAccessibleName(QStringLiteral("支出颜色预览"));
    income_preview_ = new QLabel(QStringLiteral("Tallowick收入颜色预览"), this);
    income_preview_->setObjectName(QStringLiteral("income_preview"));
    income_preview_->setAccessibleName(QStringLiteral("收入颜色预览"));
    grid->addWidget(expense_preview_, 1, 0, 1, 4);
    grid->addWidget(income_preview_, 3, 0, 1, 4);
    grid->setVerticalSpacing(10);

    auto* save_button = new QPushButton(QStringLiteral("确定修改"), this);
    save_button->setObjectName(QStringLiteral("save"));
    save_button->setDefault(true);
    connect(save_button, &QPushButton::clicked, this, &ColourWindow::save);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(save_button, 0, Qt::AlignHCenter);

    // copy_in uses the buttons and previews without a null test, so they are all created before
    // this point.
    load([this] { load_colours(form_); });
    resize(420, sizeHint().height());
}

QColor ColourWindow::colour(Picker picker) const {
    // slot needs a non-const reference, so this const method works on a copy.
    LedgerColours c = form_.colours;
    return to_qcolor(slot(c, picker));
}

void ColourWindow::set_colour(Picker picker, QColor colour) {
    if (!colour.isValid()) return;
    slot(form_.colours, picker) = to_bgr(colour);
    copy_in();
}

void ColourWindow::copy_in() {
    for (int i = 0; i < 4; ++i) pickers_[i]->setIcon(swatch(colour(Picker(i))));
    paint_preview(expense_preview_, colour(ExpenseText), colour(ExpenseBack));
    paint_preview(income_preview_, colour(IncomeText), colour(IncomeBack));
}

void ColourWindow::pick(Picker picker) {
    const QColor chosen = QColorDialog::getColor(colour(picker), this);
    if (chosen.isValid()) set_colour(picker, chosen);
}

void ColourWindow::save() {
    run([this] { return save_colours(form_); });  // it stays open either way
}

}  // namespace tw
