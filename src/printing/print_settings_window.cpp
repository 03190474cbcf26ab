/*
 * Shows the print settings in a window whose state lives in form_, while the rules for changing it
 * are the functions of print_settings.h. copy_in writes the form to the controls and copy_out
 * reads the typed and checked values back, so a handler that ends in copy_in has to call copy_out
 * first or the user's latest input is overwritten. Colours, the title font, the totals mode and
 * the colour boxes are not read by copy_out; their own handlers put them into the form. The
 * preview button turns the form into a job, builds the grid from the job and source_, hands it to
 * the preview window and closes this one.
 */
#include "printing/print_settings_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "printing/formula_window.h"
#include "printing/print_preview_window.h"
#include "store/clock.h"
#include "ui/controls.h"
#include "ui/dialog_buttons.h"

namespace tw {
namespace {

// The alpha of the colour is dropped; print_colour goes the other way.
quint32 value_of(const QColor& c) { return bgr(c.red(), c.green(), c.blue()); }

// The four line styles as small tables: full grid, title row only, row lines, column lines.
QIcon line_style_icon(int style) {
    QPixmap pixmap(44, 30);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    const int left = 2, right = 41, top = 2, bottom = 27, row = 6, column = 13;
    // The fill comes before the outlines so that it does not paint over them.
    p.fillRect(QRect(left, top, right - left, row), QColor(222, 223, 206));
    p.drawRect(QRect(left, top, right - left, row));
    p.drawRect(QRect(left, top, right - left, bottom - top));
    // Row lines start below the title row, whose lower edge is already drawn: y is 14, 20 and 26.
    if (style == 1 || style == 3)
        for (int y = top + 2 * row; y < bottom; y += row) p.drawLine(left, y, right, y);
    // Column lines fall at x 15 and 28. The limit of right - 2 leaves out 41, which is the outer
    // frame.
    if (style == 1 || style == 4)
        for (int x = left + column; x < right - 2; x += column) p.drawLine(x, top, x, bottom);
    if (style == 2)
        for (int x = left + column; x < right - 2; x += column)
            p.drawLine(x, top + row, x, top + row);
    return QIcon(pixmap);
}

void paint_picker(QPushButton* picker, quint32 colour) {
    QPixmap swatch(40, 14);
    swatch.fill(print_colour(colour));
    picker->setIcon(QIcon(swatch));
    // Without this the button would scale the swatch to the style's default icon size.
    picker->setIconSize(swatch.size());
}

}  // namespace

PrintSettingsWindow::PrintSettingsWindow(PrintTable source, QWidget* parent, bool preview_in_front)
    : QDialog(parent, Qt::Window), source_(std::move(source)) {
    setWindowTitle(QStringLiteral("打印预览设置"));
    setModal(false);

    // Lists on the left.
    columns_ = new QListWidget(this);
    columns_->setObjectName(QStringLiteral("columns"));
    custom_ = new QListWidget(this);
    custom_->setObjectName(QStringLiteral("custom_columns"));
    // Makes the list emit customContextMenuRequested, which the handler further down answers with
    // the delete menu.
    custom_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* add = ui::push_button(this, QStringLiteral("添加"), QStringLiteral("add"));
    // Push buttons in a dialog are auto-default, so Enter could press this one instead of the
    // preview button. The other side buttons and the pickers are switched off for the same reason.
    add->setAutoDefault(false);

    no_totals_ = new QRadioButton(QStringLiteral("不打印"), this);
    count_totals_ = new QRadioButton(QStringLiteral("打印合计"), this);
    statistics_totals_ = new QRadioButton(QStringLiteral("打印统计"), this);
    statistics_ = new QListWidget(this);
    statistics_->setObjectName(QStringLiteral("statistics"));
    statistics_->setAccessibleName(QStringLiteral("统计列"));
    auto* totals = new QGroupBox(QStringLiteral("合计/统计行:"), this);
    // Adding the radios to this layout makes the group box their parent. Radio buttons exclude
    // each other among siblings, so this keeps the totals choice independent of the paper
    // orientation, which has its own box.
    auto* totals_layout = new QGridLayout(totals);
    totals_layout->addWidget(no_totals_, 0, 0);
    totals_layout->addWidget(count_totals_, 0, 1);
    totals_layout->addWidget(statistics_totals_, 0, 2);
    totals_layout->addWidget(statistics_, 1, 0, 1, 3);

    auto* lists = new QVBoxLayout;
    lists->addWidget(ui::caption(QStringLiteral("选择要打印的列:"), columns_, this));
    lists->addWidget(columns_, 2);
    lists->addWidget(ui::caption(QStringLiteral("添加自定义列:"), custom_, this));
    lists->addWidget(custom_, 1);
    lists->addWidget(add, 0, Qt::AlignRight);
    lists->addWidget(totals, 3);

    // Texts, paper and lines on the right.
    title_ = ui::line_edit(this, QStringLiteral("打印标题:"), QStringLiteral("title"));
    auto* title_font =
        ui::push_button(this, QStringLiteral("标题字体"), QStringLiteral("title_font"));
    title_font->setAutoDefault(false);
    date_ = ui::line_edit(this, QStringLiteral("打印日期:"), QStringLiteral("date"));
    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("notes"));
    // Tab moves on to the next control instead of being typed into the notes, so the window can be
    // used from the keyboard.
    notes_->setTabChangesFocus(true);
    notes_->setFixedHeight(90);

    paper_ = ui::combo_box(this, QStringLiteral("纸张:"), QStringLiteral("paper"));
    paper_->addItems(kPaperItems);
    portrait_ = new QRadioButton(QStringLiteral("纵向"), this);
    landscape_ = new QRadioButton(QStringLiteral("横向"), this);
    auto* paper_group = new QGroupBox(QStringLiteral("纸张设置:"), this);
    auto* paper_layout = new QGridLayout(paper_group);
    paper_layout->addWidget(ui::caption(QStringLiteral("纸张:"), paper_, this), 0, 0);
    paper_layout->addWidget(paper_, 0, 1, 1, 2);
    paper_layout->addWidget(portrait_, 1, 1);
    paper_layout->addWidget(landscape_, 1, 2);
    paper_layout->setColumnStretch(1, 1);
    paper_layout->setColumnStretch(2, 1);

    static const char* line_names[] = {"全部线条", "只有标题行", "行线", "列线"};
    auto* line_group = new QGroupBox(QStringLiteral("线条类别:"), this);
    auto* line_layout = new QHBoxLayout(line_group);
    auto* line_buttons = new QButtonGroup(this);
    // Index i stands for line style i + 1 here, in copy_in and in copy_out, so the order of the
    // names, the icons and lines_ has to stay the same.
    for (int i = 0; i < 4; ++i) {
        lines_[i] = new QRadioButton(this);
        lines_[i]->setIcon(line_style_icon(i + 1));
        lines_[i]->setIconSize(QSize(44, 30));
        lines_[i]->setObjectName(QStringLiteral("line%1").arg(i + 1));
        lines_[i]->setAccessibleName(QString::fromUtf8(line_names[i]));
        lines_[i]->setToolTip(QString::fromUtf8(line_names[i]));
        line_buttons->addButton(lines_[i], i + 1);
        line_layout->addWidget(lines_[i]);
    }

    page_number_ = ui::combo_box(this, QStringLiteral("页号位置:"), QStringLiteral("page_number"));
    page_number_->addItems(kPageNumberItems);
    rows_per_page_ =
        ui::line_edit(this, QStringLiteral("每页行数:"), QStringLiteral("rows_per_page"), 10);
    font_size_ = ui::line_edit(this, QStringLiteral("字体大小:"), QStringLiteral("font_size"), 10);
    serial_ = new QCheckBox(QStringLiteral("增加序号列"), this);
    save_ = new QCheckBox(QStringLiteral("保存配置"), this);

    auto* colour_group = new QGroupBox(QStringLiteral("背景颜色设置:"), this);
    auto* colour_layout = new QGridLayout(colour_group);
    static const char* box_names[] = {"默认色", "自带配色", "自定义行", "自定义列"};
    // Check boxes do not exclude each other by themselves; colour_box_clicked does that in the
    // form. The order of these names must match the ColourBox array below and the flags listed in
    // copy_in.
    for (int i = 0; i < 4; ++i) {
        colour_boxes_[i] = new QCheckBox(QString::fromUtf8(box_names[i]), this);
        colour_layout->addWidget(colour_boxes_[i], 0, i);
    }
    static const char* row_names[] = {"标题行颜色:", "奇数行颜色:", "偶数行颜色:"};
    static const char* column_names[] = {"标题行颜色:", "奇数列颜色:", "偶数列颜色:"};
    colour_layout->addWidget(new QLabel(QStringLiteral("----- 自定义行 -----"), this), 1, 0, 1, 2,
                             Qt::AlignCenter);
    colour_layout->addWidget(new QLabel(QStringLiteral("------ 自定义列 ------"), this), 1, 2, 1, 2,
                             Qt::AlignCenter);
    for (int i = 0; i < 3; ++i) {
        row_pickers_[i] = new QPushButton(this);
        row_pickers_[i]->setObjectName(QStringLiteral("row_colour%1").arg(i + 1));
        row_pickers_[i]->setAutoDefault(false);
        column_pickers_[i] = new QPushButton(this);
        column_pickers_[i]->setObjectName(QStringLiteral("column_colour%1").arg(i + 1));
        column_pickers_[i]->setAutoDefault(false);
        auto* row_caption = ui::caption(QString::fromUtf8(row_names[i]), row_pickers_[i], this);
        auto* column_caption =
            ui::caption(QString::fromUtf8(column_names[i]), column_pickers_[i], this);
        // Two pickers share the caption "标题行颜色:"; the screen reader tells them apart.
        row_pickers_[i]->setAccessibleName(QStringLiteral("自定义行") +
                                           row_pickers_[i]->accessibleName());
        column_pickers_[i]->setAccessibleName(QStringLiteral("自定义列") +
                                              column_pickers_[i]->accessibleName());
        colour_layout->addWidget(row_caption, 2 + i, 0);
        colour_layout->addWidget(row_pickers_[i], 2 + i, 1);
        colour_layout->addWidget(column_caption, 2 + i, 2);
        colour_layout->addWidget(column_pickers_[i], 2 + i, 3);
    }

    auto* fields = new QGridLayout;
    // The last widget of each grid row advances the counter, so a new row can be inserted without
    // renumbering the rest.
    int row = 0;
    fields->addWidget(ui::caption(QStringLiteral("打印标题:"), title_, this), row, 0);
    fields->addWidget(title_, row, 1, 1, 2);
    fields->addWidget(title_font, row++, 3);
    fields->addWidget(ui::caption(QStringLiteral("打印日期:"), date_, this), row, 0);
    fields->addWidget(date_, row++, 1, 1, 3);
    fields->addWidget(paper_group, row, 0, 1, 2);
    fields->addWidget(line_group, row++, 2, 1, 2);
    fields->addWidget(ui::caption(QStringLiteral("页号位置:"), page_number_, this), row, 0);
    fields->addWidget(page_number_, row, 1);
    fields->addWidget(serial_, row, 2);
    fields->addWidget(save_, row++, 3);
    fields->addWidget(ui::caption(QStringLiteral("每页行数:"), rows_per_page_, this), row, 0);
    fields->addWidget(rows_per_page_, row, 1);
    fields->addWidget(new QLabel(QStringLiteral("(空为自动分页)"), this), row++, 2, 1, 2);
    fields->addWidget(ui::caption(QStringLiteral("字体大小:"), font_size_, this), row, 0);
    fields->addWidget(font_size_, row, 1);
    fields->addWidget(new QLabel(QStringLiteral("(可为空)"), this), row++, 2, 1, 2);
    fields->addWidget(colour_group, row++, 0, 1, 4);
    fields->addWidget(ui::caption(QStringLiteral("备注:"), notes_, this), row++, 0, 1, 4);
    fields->addWidget(notes_, row++, 0, 1, 4);
    // After nine rows the counter is 9, an empty row. It takes the spare height so that the fields
    // above stay together at the top.
    fields->setRowStretch(row, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(2, 1);

    const ui::DialogButtons buttons = ui::dialog_buttons(
        this, QStringLiteral("打印预览"), QStringLiteral("取消"), QStringLiteral("preview"));
    buttons.cancel->setAutoDefault(false);

    auto* body = new QHBoxLayout;
    body->addLayout(lists, 2);
    body->addLayout(fields, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons.row);
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("删除"), this, &PrintSettingsWindow::delete_clicked);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));
    resize(780, 620);

    // Comes before the connections below, so whatever it sets in the controls reaches none of
    // those handlers.
    load([&] { return load_print_settings(form_, source_, clock_today(), preview_in_front); });

    // Fires on a change of the check mark, by mouse or keyboard. fill_check_list blocks this
    // signal, or refilling the list would count as clicks by the user.
    connect(columns_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        run([&] { column_clicked(form_, columns_->row(item), item->checkState() == Qt::Checked); });
    });
    // A statistics check has no effect on other controls, so it is simply stored. The bounds test
    // covers a row that has no entry in the form.
    connect(statistics_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int at = statistics_->row(item);
        if (at >= 0 && at < int(form_.statistics.size()))
            form_.statistics[at].checked = item->checkState() == Qt::Checked;
    });
    // The handlers capture a copy of this lambda, because the local one is gone when the
    // constructor returns. They use clicked, which setChecked does not emit, so copy_in can set
    // the radios without starting them.
    auto totals_chosen = [this](TotalsMode mode) { run([&] { choose_totals_mode(form_, mode); }); };
    connect(no_totals_, &QRadioButton::clicked, this, [=] { totals_chosen(TotalsMode::None); });
    connect(count_totals_, &QRadioButton::clicked, this, [=] { totals_chosen(TotalsMode::Count); });
    connect(statistics_totals_, &QRadioButton::clicked, this,
            [=] { totals_chosen(TotalsMode::Statistics); });
    // Static because the handlers read it long after the constructor has ended, and a static needs
    // no capture.
    static const ColourBox boxes[] = {ColourBox::Default, ColourBox::BuiltIn, ColourBox::CustomRows,
                                      ColourBox::CustomColumns};
    for (int i = 0; i < 4; ++i)
        connect(colour_boxes_[i], &QCheckBox::clicked, this, [this, i](bool checked) {
            run([&] { colour_box_clicked(form_, boxes[i], checked); });
        });
    // The handlers look up the form's colour when clicked, so the dialog starts from the current
    // value and the choice is written straight back into form_.
    for (int i = 0; i < 3; ++i) {
        connect(row_pickers_[i], &QPushButton::clicked, this,
                [this, i] { pick_colour(row_pickers_[i], form_.row_colours[i]); });
        connect(column_pickers_[i], &QPushButton::clicked, this,
                [this, i] { pick_colour(column_pickers_[i], form_.column_colours[i]); });
    }
    connect(add, &QPushButton::clicked, this, &PrintSettingsWindow::add_clicked);
    // For a scrolling list the position is given relative to the viewport, not to the list widget,
    // so the viewport has to map it.
    connect(custom_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { menu_->exec(custom_->viewport()->mapToGlobal(at)); });
    auto* delete_key = new QAction(custom_);
    delete_key->setShortcut(QKeySequence::Delete);
    // Limits the Delete key to when the custom column list has the focus; in the text fields it
    // goes on deleting characters.
    delete_key->setShortcutContext(Qt::WidgetShortcut);
    custom_->addAction(delete_key);
    connect(delete_key, &QAction::triggered, this, &PrintSettingsWindow::delete_clicked);
    connect(title_font, &QPushButton::clicked, this, &PrintSettingsWindow::title_font_clicked);
    connect(buttons.ok, &QPushButton::clicked, this, &PrintSettingsWindow::preview_clicked);
    columns_->setFocus();
}

// Rebuilds the list from the form, with row i showing items[i]. copy_out and the itemChanged
// handlers depend on that match of positions.
void PrintSettingsWindow::fill_check_list(QListWidget* list, const std::vector<CheckItem>& items) {
    // The items are already in the list when their check state is set, so each would emit
    // itemChanged and run the click rules again. The earlier blocking state is put back
    // afterwards, not just switched off.
    const bool blocked = list->blockSignals(true);
    list->clear();
    for (const CheckItem& c : items) {
        auto* item = new QListWidgetItem(c.title, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(c.checked ? Qt::Checked : Qt::Unchecked);
    }
    list->blockSignals(blocked);
}

void PrintSettingsWindow::copy_in() {
    // Refilling the list clears its current row. Putting it back lets a keyboard user go on from
    // the same column; -1 means there was none.
    const int current_column = columns_->currentRow();
    fill_check_list(columns_, form_.columns);
    columns_->setCurrentRow(current_column);
    fill_check_list(statistics_, form_.statistics);
    statistics_->setEnabled(form_.statistics_enabled);
    custom_->clear();
    for (const CustomColumn& c : form_.custom_columns) custom_->addItem(c.title);

    ui::set_text(title_, form_.title);
    ui::set_text(date_, form_.date_line);
    // Setting the text resets the cursor and the undo history, so it is done only when the text
    // really differs.
    if (notes_->toPlainText() != form_.notes) notes_->setPlainText(form_.notes);
    paper_->setCurrentIndex(form_.paper);
    // Neither orientation is checked until one is chosen or read from the saved layout.
    if (form_.portrait) portrait_->setChecked(true);
    // The radios are only ever checked here, never cleared: Qt ignores unchecking the checked
    // button of an exclusive group.
    if (form_.landscape) landscape_->setChecked(true);
    if (form_.line_style >= 1 && form_.line_style <= 4)
        lines_[form_.line_style - 1]->setChecked(true);
    page_number_->setCurrentIndex(form_.page_number_position);
    ui::set_text(rows_per_page_, form_.rows_per_page_text);
    ui::set_text(font_size_, form_.font_size_text);
    serial_->setChecked(form_.serial);
    save_->setChecked(form_.save_layout);
    // Setting false on the radio that is checked does nothing by itself; it is cleared when the
    // matching one is set to true. The result does not depend on which mode was shown before.
    no_totals_->setChecked(form_.totals == TotalsMode::None);
    count_totals_->setChecked(form_.totals == TotalsMode::Count);
    statistics_totals_->setChecked(form_.totals == TotalsMode::Statistics);
    const bool boxes[] = {form_.default_colour, form_.builtin_colour, form_.custom_rows,
                          form_.custom_columns_colour};
    for (int i = 0; i < 4; ++i) colour_boxes_[i]->setChecked(boxes[i]);
    for (int i = 0; i < 3; ++i) {
        row_pickers_[i]->setEnabled(form_.row_pickers_enabled);
        column_pickers_[i]->setEnabled(form_.column_pickers_enabled);
        paint_picker(row_pickers_[i], form_.row_colours[i]);
        paint_picker(column_pickers_[i], form_.column_colours[i]);
    }
}

// Reads the controls into the form without running any rules. Rows are matched by position and the
// loops stop at the shorter side, so a list that differs in length from the form cannot be read
// past its end.
void PrintSettingsWindow::copy_out() {
    for (int i = 0; i < columns_->count() && i < int(form_.columns.size()); ++i)
        form_.columns[i].checked = columns_->item(i)->checkState() == Qt::Checked;
    for (int i = 0; i < statistics_->count() && i < int(form_.statistics.size()); ++i)
        form_.statistics[i].checked = statistics_->item(i)->checkState() == Qt::Checked;
    form_.title = title_->text();
    form_.date_line = date_->text();
    form_.notes = notes_->toPlainText();
    // A combo box with no selection reports -1, which becomes the first item.
    form_.paper = std::max(0, paper_->currentIndex());
    form_.portrait = portrait_->isChecked();
    form_.landscape = landscape_->isChecked();
    // Stays 0 when no line radio is checked, and start_preview passes that 0 on to the job.
    form_.line_style = 0;
    for (int i = 0; i < 4; ++i)
        if (lines_[i]->isChecked()) form_.line_style = i + 1;
    form_.page_number_position = std::max(0, page_number_->currentIndex());
    form_.rows_per_page_text = rows_per_page_->text();
    form_.font_size_text = font_size_->text();
    form_.serial = serial_->isChecked();
    form_.save_layout = save_->isChecked();
}

// The reference points into form_, so the assignment is the whole update and copy_in is not
// needed.
void PrintSettingsWindow::pick_colour(QPushButton* picker, quint32& colour) {
    const QColor chosen =
        QColorDialog::getColor(print_colour(colour), this, QStringLiteral("颜色"));
    // Cancelling the dialog returns an invalid colour, and the old one stays.
    if (!chosen.isValid()) return;
    colour = value_of(chosen);
    paint_picker(picker, colour);
}

void PrintSettingsWindow::add_clicked() {
    // Brings the form up to date before the formula window is created from it. It also saves the
    // typed texts, which copy_in would otherwise replace with older values on acceptance.
    copy_out();
    auto* formula = new FormulaWindow(form_, this);
    formula->setAttribute(Qt::WA_DeleteOnClose);
    connect(formula, &QDialog::accepted, this, &PrintSettingsWindow::copy_in);
    // Opens window modal and returns at once. This window cannot be edited meanwhile, so the
    // values read by copy_out are still current when copy_in runs.
    formula->open();
}

// Serves both the menu and the Delete key.
void PrintSettingsWindow::delete_clicked() {
    copy_out();
    const QListWidgetItem* item = custom_->currentItem();
    // A list can have a current item that is not selected. It then counts as no choice, and -1
    // makes delete_custom_column show its refusal.
    const int index = item && item->isSelected() ? custom_->row(item) : -1;
    if (delete_custom_column(form_, index)) copy_in();
}

void PrintSettingsWindow::title_font_clicked() {
    QFont initial(form_.title_font.name);
    // The form keeps sizes as points times 3.3, the same factor start_preview uses for the body
    // font. Choosing 14 points stores 46.2 cut to 46, which is shown as about 13.9 next time.
    initial.setPointSizeF(form_.title_font.size / 3.3);
    initial.setBold(form_.title_font.bold);
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, this, QStringLiteral("标题字体"));
    if (!ok) return;
    form_.title_font.name = font.family();
    form_.title_font.bold = font.bold();
    form_.title_font.size = int(font.pointSizeF() * 3.3);
}

void PrintSettingsWindow::preview_clicked() {
    copy_out();
    const std::optional<PrintJob> job = start_preview(form_);
    // start_preview has already told the user why, and the window stays open for a correction.
    if (!job) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PrintGrid grid = build_print_grid(*job, source_);
    QApplication::restoreOverrideCursor();
    // The preview gets this window's parent, not this window, because a child would be destroyed
    // together with it after the close below.
    show_print_preview(std::move(grid), parentWidget());
    close();
}

// Replaces a settings window that is already visible, so its unsaved choices are dropped. The
// returned window deletes itself on closing, so a caller must not delete it or keep the pointer
// beyond that.
PrintSettingsWindow* open_print_settings_window(QWidget* owner, PrintTable source) {
    if (QWidget* open = shown_window(PrintSettingsWindow::staticMetaObject)) open->close();
    // Has to be asked before the new window is shown and becomes the active one. With no active
    // window the cast gives null, which counts as no preview.
    const bool preview_in_front = qobject_cast<PrintPreviewWindow*>(QApplication::activeWindow());
    auto* window = new PrintSettingsWindow(std::move(source), owner, preview_in_front);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace tw
