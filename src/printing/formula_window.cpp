/*
 * Runs the modal dialog that adds a formula column to the print settings. The widgets hold what
 * the user types, and form_ is a working copy refreshed from them before a column choice or a
 * confirmation is processed. settings_ is only a reference, so the settings form must outlive the
 * dialog.
 */
#include "printing/formula_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/controls.h"
#include "ui/dialog_buttons.h"

namespace tw {

FormulaWindow::FormulaWindow(PrintSettingsForm& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setModal(true);
    setWindowTitle(QStringLiteral("公式设置"));
    load_formula_window(form_, settings_);

    title_ = ui::line_edit(this, QStringLiteral("新增列名:"), QStringLiteral("title"));
    columns_ = ui::combo_box(this, QStringLiteral("相关计算列:"), QStringLiteral("columns"));
    columns_->addItems(form_.columns);
    // Adding items to an empty combo box selects the first one; this undoes it, so the box opens
    // blank.
    columns_->setCurrentIndex(-1);
    formula_ = ui::line_edit(this, QStringLiteral("公式:"), QStringLiteral("formula"), 1000);
    const ui::DialogButtons buttons = ui::dialog_buttons(this, QStringLiteral("确定"));

    auto* grid = new QGridLayout;
    grid->addWidget(ui::caption(QStringLiteral("新增列名:"), title_, this), 0, 0);
    grid->addWidget(title_, 0, 1);
    grid->addWidget(ui::caption(QStringLiteral("相关计算列:"), columns_, this), 1, 0);
    grid->addWidget(columns_, 1, 1);
    grid->addWidget(ui::caption(QStringLiteral("公式:"), formula_, this), 2, 0);
    grid->addWidget(formula_, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* help =
        new QLabel(QStringLiteral("运算符号说明：支持嵌套括号、“^”、“+”、“-”、“*”、“/”"), this);
    auto* sample = new QLabel(QStringLiteral("公式样式:[第一列]*12(52+13)/(14-3)-[第三列]"), this);
    sample->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(help);
    layout->addWidget(sample);
    layout->addLayout(buttons.row);
    resize(420, 200);

    // The activated signal comes only from the user's own choice, and also when the same column is
    // picked twice running, which an index-change signal would miss.
    connect(columns_, &QComboBox::activated, this, &FormulaWindow::column_chosen);
    connect(buttons.ok, &QPushButton::clicked, this, &FormulaWindow::ok_clicked);
    title_->setFocus();
}

void FormulaWindow::column_chosen(int index) {
    // Hand-typed text is taken over first; otherwise setText below would replace it with the older
    // form_.formula.
    form_.formula = formula_->text();
    formula_column_chosen(form_, index);
    formula_->setText(form_.formula);
    formula_->setFocus();
    formula_->setCursorPosition(int(form_.formula.size()));
}

void FormulaWindow::ok_clicked() {
    form_.title = title_->text();
    form_.formula = formula_->text();
    // A refused formula leaves the dialog open with both fields as typed.
    if (confirm_formula(form_, settings_)) accept();
}

}  // namespace tw
