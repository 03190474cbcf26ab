/*
 * Builds the modal bill import dialog and keeps it in step with one BillImportForm, form_, which
 * holds the state behind every table. The table models keep no rows of their own here: their
 * callbacks read form_ whenever a cell is asked for. Button handlers take what they need from the
 * boxes and hand a workbook command to load or run, while copy_in carries the form back into
 * boxes, tables, status line and import button. Edits made inside a table change form_ directly
 * and then tell the models that cells changed. Code that changes form_ must therefore also refresh
 * the view showing it.
 */
#include "workbook/bill_import_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "books/book_categories.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"
#include "workbook/workbook_commands.h"

namespace tw {
namespace {

// Shown in a mapping box for a field that has no column. It exists only in the boxes:
// copy_mapping_out turns it into an empty string, and copy_in turns an empty field back into it.
const QString kNoColumn = QStringLiteral("（无）");
// The titles stand in the order of BillImportWindow::Column, which the tick, category and
// accessible-text code uses as column numbers. Moving a title means moving its enumerator and the
// matching cell of preview_cells.
const QStringList kPreviewTitles = {
    QStringLiteral("导入"), QStringLiteral("日期"),     QStringLiteral("收支"),
    QStringLiteral("金额"), QStringLiteral("交易对方"), QStringLiteral("备注"),
    QStringLiteral("分类"), QStringLiteral("帐户"),     QStringLiteral("重复")};
const QStringList kLeftOutTitles = {QStringLiteral("行"), QStringLiteral("内容"),
                                    QStringLiteral("不导入的原因")};
// Same order as AccountColumn; the editable cell is found by ChosenAccount, not by its title.
const QStringList kAccountTitles = {QStringLiteral("帐单中的支付方式"), QStringLiteral("帐户"),
                                    QStringLiteral("行数")};
const QStringList kRuleTitles = {QStringLiteral("收支"), QStringLiteral("包含文字"),
                                 QStringLiteral("分类")};

// The mapping's fields in the order of its boxes.
const std::array<std::pair<const char*, QString BillColumns::*>, 10> kMappingFields = {{
    {"日期", &BillColumns::date},
    {"金额", &BillColumns::amount},
    {"收入金额", &BillColumns::income},
    {"支出金额", &BillColumns::expense},
    {"收/支", &BillColumns::side},
    {"交易对方", &BillColumns::counterparty},
    {"备注", &BillColumns::note},
    {"分类", &BillColumns::category},
    {"交易单号", &BillColumns::id},
    {"支付方式", &BillColumns::method},
}};

// A cell that edits in a combo of the choices its row has: the categories of the row's side
// (a new name may be typed; the import makes it), or the book's accounts.
class ChoiceDelegate : public QStyledItemDelegate {
  public:
    using Choices = std::function<QStringList(int row)>;
    // choices is called each time an editor opens, so the list follows the row as it is then.
    // typed is handed on to ui::combo_box: true for categories, where a new name may be entered,
    // and false for accounts.
    ChoiceDelegate(const QString& caption, bool typed, Choices choices, QObject* parent)
        : QStyledItemDelegate(parent),
          caption_(caption),
          typed_(typed),
          choices_(std::move(choices)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* box = ui::combo_box(parent, caption_, QStringLiteral("choice_editor"), typed_);
        box->addItems(choices_(index.row()));
        // The cell may be narrower than the names: the box and its list show them whole.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The list gets the width of its widest entry plus the scroll bar and 8 pixels, so a long
        // list that needs the bar does not cover the ends of the names.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) +
                                     box->view()->verticalScrollBar()->sizeHint().width() + 8);
        return box;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        QRect room = option.rect;
        // Only the width grows, never below the cell's own: a cell 60 wide with an editor that
        // asks for 110 gives 110, while a cell 150 wide stays at 150. The editor then lies over
        // the cells to its right.
        room.setWidth(std::max(room.width(), editor->sizeHint().width()));
        editor->setGeometry(room);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The cast relies on createEditor making nothing but combo boxes. In a box that cannot be
        // typed in, setCurrentText selects the entry with that text and leaves the choice alone
        // when there is none.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The text goes through the model rather than straight into the form, so the callback
        // given to set_editable decides what an edit means: category_typed for the preview,
        // account_chosen for the accounts.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }

  private:
    QString caption_;
    bool typed_;
    Choices choices_;
};

}  // namespace

// Builds widgets first, then models and views, then the connections, and fills the form last. The
// order matters because the lambdas and copy_in use the member pointers, which are null until
// their widget is made.
BillImportWindow::BillImportWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("帐单导入"));
    resize(1000, 660);

    path_ = ui::line_edit(this, QStringLiteral("帐单文件"), QStringLiteral("path"), 4096);
    browse_ = ui::push_button(this, QStringLiteral("浏览…"), QStringLiteral("browse"));
    browse_->setAccessibleName(QStringLiteral("浏览帐单文件"));
    read_ = ui::push_button(this, QStringLiteral("读取"), QStringLiteral("read"));
    layout_ = ui::combo_box(this, QStringLiteral("格式"), QStringLiteral("layout"));
    layout_->setMinimumWidth(140);
    refunds_ = ui::check_box(this, QStringLiteral("退款冲减原支出（不记为收入）"),
                             QStringLiteral("refunds_reduce"));
    transfers_ = ui::check_box(this, QStringLiteral("本人帐户间的转帐记为转帐"),
                               QStringLiteral("transfers"));

    auto* file_row = new QHBoxLayout;
    file_row->addWidget(ui::caption(QStringLiteral("帐单文件："), path_, this));
    file_row->addWidget(path_, 1);
    file_row->addWidget(browse_);
    file_row->addWidget(read_);
    auto* layout_row = new QHBoxLayout;
    layout_row->addWidget(ui::caption(QStringLiteral("格式："), layout_, this));
    layout_row->addWidget(layout_);
    layout_row->addSpacing(16);
    layout_row->addWidget(refunds_);
    layout_row->addSpacing(16);
    layout_row->addWidget(transfers_);
    layout_row->addStretch();

    mapping_box_ = new QGroupBox(QStringLiteral("新建映射：各项在哪一列"), this);
    auto* grid = new QGridLayout(mapping_box_);
    for (size_t i = 0; i < kMappingFields.size(); ++i) {
        const QString caption = QString::fromUtf8(kMappingFields[i].first);
        QComboBox* box = ui::combo_box(mapping_box_, caption, QStringLiteral("mapping_%1").arg(i));
        box->setMinimumWidth(110);
        mapping_columns_[i] = box;
        // Five fields to a grid row, two grid columns each for caption and box. Field 7, 分类, has
        // row 7 / 5 = 1 and column 7 % 5 = 2, so its caption goes in grid column 4 and its box in
        // 5. Ten fields fill rows 0 and 1, which is why the mapping's name sits in row 2.
        const int row = int(i) / 5, column = int(i) % 5;
        grid->addWidget(ui::caption(caption + u'：', box, mapping_box_), row, column * 2);
        grid->addWidget(box, row, column * 2 + 1);
    }
    mapping_name_ = ui::line_edit(mapping_box_, QStringLiteral("映射名称"),
                                  QStringLiteral("mapping_name"), 255);
    save_mapping_ =
        ui::push_button(mapping_box_, QStringLiteral("保存映射"), QStringLiteral("save_mapping"));
    grid->addWidget(ui::caption(QStringLiteral("映射名称："), mapping_name_, mapping_box_), 2, 0);
    grid->addWidget(mapping_name_, 2, 1, 1, 3);
    grid->addWidget(save_mapping_, 2, 4);
    // Hidden until copy_in finds file_columns in the form, as there is nothing to choose from
    // before that.
    mapping_box_->hide();

    // The callbacks capture this and look up form_.rows at call time, so they hold no pointers
    // into a vector that a new reading may replace. QStringList::value gives an empty string for a
    // column past the end of the cells.
    preview_model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) { return form_.preview_cells(size_t(row)).value(column); });
    preview_model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight});
    // Ticking writes straight to the row in form_; no command runs and no other widget is
    // refreshed.
    preview_model_->set_checkable(
        Tick, [this](int row) { return form_.rows[size_t(row)].ticked; },
        [this](int row, bool on) { form_.rows[size_t(row)].ticked = on; });
    preview_model_->set_editable(
        {Category}, [this](int row, int, const QString& text) { category_typed(row, text); });
    // A check box cell has no text a screen reader could speak, so the Tick column supplies it.
    // The empty QVariant means this callback has nothing for that role.
    preview_model_->set_role_data([this](int row, int column, int role) -> QVariant {
        if (role == Qt::AccessibleTextRole && column == Tick) return form_.tick_text(size_t(row));
        return {};
    });
    preview_model_->refill(kPreviewTitles);
    preview_ = ui::report_view(this, QStringLiteral("帐单预览"), QStringLiteral("preview"),
                               preview_model_, false);
    preview_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
    // The choices depend on the row's side, so an income row is offered income categories only.
    // The bounds check yields an empty list for a row that form_ no longer has.
    preview_->setItemDelegateForColumn(
        Category, new ChoiceDelegate(
                      QStringLiteral("分类"), true,
                      [this](int row) {
                          return size_t(row) < form_.rows.size()
                                     ? form_.categories_of(form_.rows[size_t(row)].side)
                                     : QStringList();
                      },
                      preview_));
    ui::fit_columns(preview_);
    // Space ticks or unticks the current row wherever the cursor is in it.
    preview_->installEventFilter(this);

    left_model_ = new ui::RowsModel(
        this, [this] { return int(form_.left_out.size()); },
        [this](int row, int column) { return form_.left_out_cells(size_t(row)).value(column); });
    left_model_->set_alignments({Qt::AlignRight});
    left_model_->refill(kLeftOutTitles);
    left_ = ui::report_view(this, QStringLiteral("不导入的行"), QStringLiteral("left_out"),
                            left_model_, false);
    ui::fit_columns(left_);

    accounts_model_ = new ui::RowsModel(
        this, [this] { return int(form_.account_choices.size()); },
        [this](int row, int column) { return form_.account_cells(size_t(row)).value(column); });
    accounts_model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight});
    accounts_model_->set_editable(
        {ChosenAccount}, [this](int row, int, const QString& text) { account_chosen(row, text); });
    accounts_model_->refill(kAccountTitles);
    accounts_ = ui::report_view(this, QStringLiteral("帐户对应"), QStringLiteral("accounts"),
                                accounts_model_, false);
    accounts_->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    // Every row gets the same accounts, so the row number is not used.
    accounts_->setItemDelegateForColumn(
        ChosenAccount, new ChoiceDelegate(
                           QStringLiteral("帐户"), false,
                           [this](int) { return form_.account_items(); }, accounts_));
    ui::fit_columns(accounts_);

    rules_model_ = new ui::RowsModel(
        this, [this] { return int(form_.rules().size()); },
        [this](int row, int column) { return form_.rule_cells(size_t(row)).value(column); });
    rules_model_->refill(kRuleTitles);
    rules_ =
        ui::report_view(this, QStringLiteral("规则"), QStringLiteral("rules"), rules_model_, false);
    ui::fit_columns(rules_);
    rule_side_ = ui::combo_box(this, QStringLiteral("规则收支"), QStringLiteral("rule_side"));
    ui::set_items(rule_side_, {kExpense, kIncome}, kExpense, false);
    rule_text_ =
        ui::line_edit(this, QStringLiteral("交易对方或备注包含"), QStringLiteral("rule_text"), 255);
    rule_category_ =
        ui::combo_box(this, QStringLiteral("规则分类"), QStringLiteral("rule_category"), true);
    rule_category_->setMinimumWidth(110);
    add_rule_ = ui::push_button(this, QStringLiteral("添加规则"), QStringLiteral("add_rule"));
    change_rule_ = ui::push_button(this, QStringLiteral("修改规则"), QStringLiteral("change_rule"));
    delete_rule_ = ui::push_button(this, QStringLiteral("删除规则"), QStringLiteral("delete_rule"));
    auto* rules_page = new QWidget(this);
    auto* rules_layout = new QHBoxLayout(rules_page);
    rules_layout->addWidget(rules_, 1);
    auto* rule_form = new QGridLayout;
    rule_form->addWidget(ui::caption(QStringLiteral("规则收支："), rule_side_, rules_page), 0, 0);
    rule_form->addWidget(rule_side_, 0, 1);
    rule_form->addWidget(
        ui::caption(QStringLiteral("交易对方或备注包含："), rule_text_, rules_page), 1, 0);
    rule_form->addWidget(rule_text_, 1, 1);
    rule_form->addWidget(ui::caption(QStringLiteral("规则分类："), rule_category_, rules_page), 2,
                         0);
    rule_form->addWidget(rule_category_, 2, 1);
    auto* rule_buttons = new QHBoxLayout;
    rule_buttons->addWidget(add_rule_);
    rule_buttons->addWidget(change_rule_);
    rule_buttons->addWidget(delete_rule_);
    rule_form->addLayout(rule_buttons, 3, 0, 1, 2);
    rule_form->setRowStretch(4, 1);
    rules_layout->addLayout(rule_form);

    pages_ = new QTabWidget(this);
    pages_->setAccessibleName(QStringLiteral("帐单导入的其他内容"));
    pages_->addTab(accounts_, QStringLiteral("帐户对应"));
    pages_->addTab(rules_page, QStringLiteral("规则"));
    pages_->addTab(left_, QStringLiteral("不导入的行"));
    pages_->setMaximumHeight(190);

    status_ = ui::live_label(QStringLiteral("status"), this);
    status_->setWordWrap(true);
    import_ = ui::push_button(this, QStringLiteral("导入"), QStringLiteral("import"));
    import_->setDefault(true);
    close_ = ui::push_button(this, QStringLiteral("关闭"), QStringLiteral("close"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(import_);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file_row);
    layout->addLayout(layout_row);
    layout->addWidget(mapping_box_);
    layout->addWidget(new QLabel(QStringLiteral("预览（空格勾选，F2改分类）："), this));
    layout->addWidget(preview_, 1);
    layout->addWidget(pages_);
    layout->addLayout(buttons);

    connect(browse_, &QPushButton::clicked, this, &BillImportWindow::browse_clicked);
    connect(read_, &QPushButton::clicked, this, &BillImportWindow::read_clicked);
    // activated fires only when the user picks an entry. currentIndexChanged would also fire while
    // copy_in refills the box, and would start another reading from inside copy_in.
    connect(layout_, &QComboBox::activated, this, &BillImportWindow::layout_chosen);
    connect(refunds_, &QCheckBox::toggled, this, &BillImportWindow::refunds_toggled);
    connect(transfers_, &QCheckBox::toggled, this, &BillImportWindow::transfers_toggled);
    // The categories belong to a side, so the list is rebuilt when the side changes. The present
    // text is passed along as the one to show, which keeps a name already typed.
    connect(rule_side_, &QComboBox::currentTextChanged, this, [this](const QString& side) {
        ui::set_items(rule_category_, form_.categories_of(side), rule_category_->currentText(),
                      false);
    });
    connect(add_rule_, &QPushButton::clicked, this, &BillImportWindow::add_rule_clicked);
    connect(change_rule_, &QPushButton::clicked, this, &BillImportWindow::change_rule_clicked);
    connect(delete_rule_, &QPushButton::clicked, this, &BillImportWindow::delete_rule_clicked);
    // The selection model comes with the view's model, so this connection must follow report_view.
    // Calling setModel on rules_ later would give the view a new selection model and leave
    // rule_picked unconnected.
    connect(rules_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &BillImportWindow::rule_picked);
    connect(save_mapping_, &QPushButton::clicked, this, &BillImportWindow::save_mapping_clicked);
    connect(import_, &QPushButton::clicked, this, &BillImportWindow::import_clicked);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    // Runs once all widgets exist, since showing the form touches nearly all of them.
    load([&] { return load_bill_import(form_); });
    // Enter in the file box reads the file rather than pressing 导入 on a preview not seen.
    path_->installEventFilter(this);
    path_->setFocus();
}

// An empty path means no file was chosen, and the path box and preview stay as they were.
// Otherwise the path goes through the box, because read_clicked takes it from there.
void BillImportWindow::browse_clicked() {
    const QString path = choose_workbook_file(this, QStringLiteral("选择帐单文件"));
    if (path.isEmpty()) return;
    path_->setText(path);
    read_clicked();
}

// The box is the source of the path, whether typed or chosen. Focus moves to the preview only when
// rows came in; after a reading without rows it stays where the user can correct the path.
void BillImportWindow::read_clicked() {
    form_.path = path_->text();
    run([&] { return load_bill(form_); });
    if (!form_.rows.empty()) preview_->setFocus();
}

// A chosen layout takes effect by reading the file again. With a blank path there is nothing to
// read, so the form is only shown again.
void BillImportWindow::layout_chosen(int index) {
    form_.layout = layout_->itemText(index);
    if (!path_->text().trimmed().isEmpty())
        read_clicked();
    else
        copy_in();
}

void BillImportWindow::refunds_toggled(bool on) {
    // toggled also fires when copy_in calls setChecked. Without this test, showing the form would
    // change it and call copy_in from within itself.
    if (filling_) return;
    set_refunds_reduce(form_, on);
    copy_in();
}

void BillImportWindow::transfers_toggled(bool on) {
    if (filling_) return;
    set_book_transfers(form_, on);
    copy_in();
}

// row is an index into form_.account_choices, as the model's callbacks use it. This does not pass
// through copy_in, so the status line and the import button keep what they showed.
void BillImportWindow::account_chosen(int row, const QString& account) {
    set_account_choice(form_, row, account);
    accounts_model_->cells_changed();
    // The preview shows each row's account.
    preview_model_->cells_changed();
    ui::fit_columns(preview_);
}

// Takes the three boxes exactly as they stand, without trimming or checking; adding and changing a
// rule both use it.
CategoryRule BillImportWindow::rule_out() const {
    return {rule_side_->currentText(), rule_text_->text(), rule_category_->currentText()};
}

// Copies the current rule into the boxes so that it can be changed. It also runs when the current
// row goes away, hence the test for a negative row, and the size is checked against the form
// because the view may still be catching up with it.
void BillImportWindow::rule_picked() {
    const int row = ui::current_row(rules_);
    if (row < 0 || size_t(row) >= form_.rules().size()) return;
    const QStringList cells = form_.rule_cells(size_t(row));
    // The side goes first: its change refills rule_category_ with that side's categories, and the
    // rule's own category is then set on the right list.
    rule_side_->setCurrentText(cells.value(0));
    ui::set_text(rule_text_, cells.value(1));
    rule_category_->setCurrentText(cells.value(2));
}

void BillImportWindow::add_rule_clicked() {
    load([&] { return add_bill_rule(form_, rule_out()); });
}

void BillImportWindow::change_rule_clicked() {
    load([&] { return change_bill_rule(form_, ui::current_row(rules_), rule_out()); });
}

void BillImportWindow::delete_rule_clicked() {
    load([&] { return delete_bill_rule(form_, ui::current_row(rules_)); });
}

void BillImportWindow::save_mapping_clicked() {
    // The mapping boxes are not bound to form_, so they must be read before the command runs;
    // otherwise the previous mapping would be saved and the user's choices overwritten by the next
    // copy_in.
    copy_mapping_out();
    form_.path = path_->text();
    run([&] { return save_bill_mapping(form_); });
}

void BillImportWindow::import_clicked() {
    // The outcome is needed only as the command's argument and is dropped here; what the window
    // shows comes from form_.
    BillOutcome outcome;
    run([&] { return import_bill(form_, outcome); });
}

// row is an index into form_.rows. Typing a category can change more than this row, so all cells
// are announced as changed and the columns fitted anew.
void BillImportWindow::category_typed(int row, const QString& category) {
    set_row_category(form_, row, category);
    // Other rows of the counterparty may have followed.
    preview_model_->cells_changed();
    ui::fit_columns(preview_);
}

// Watches the path box for Enter and the preview for Space. Returning true ends the event, so
// Enter does not reach the dialog's default button and Space does not reach the table's own
// handling. While a category editor is open the keys go to it first, so a name may contain a
// space.
bool BillImportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == path_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            read_clicked();
            return true;
        }
    }
    if (watched == preview_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        toggle_current_row();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void BillImportWindow::toggle_current_row() {
    const int row = ui::current_row(preview_);
    if (row < 0) return;
    // The index is built for the Tick column, whichever cell is current, and the change goes
    // through setData so that a key press takes the same way into form_ as a click on the box.
    const QModelIndex tick = preview_model_->index(row, Tick);
    preview_model_->setData(
        tick, tick.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
        Qt::CheckStateRole);
}

// Starts from a fresh BillColumns, so the fields without a box (status, type and note2) do not
// carry over from an earlier mapping.
void BillImportWindow::copy_mapping_out() {
    BillColumns m;
    for (size_t i = 0; i < kMappingFields.size(); ++i) {
        const QString text = mapping_columns_[i]->currentText();
        // The second member of the pair is a pointer to a BillColumns field; for i = 0 this line
        // sets m.date from the first box.
        m.*(kMappingFields[i].second) = text == kNoColumn ? QString() : text;
    }
    m.name = mapping_name_->text();
    form_.mapping = m;
}

// Shows the whole form. filling_ is true while the boxes are set, because setChecked emits toggled
// at once, and it must be false again before returning or the two check boxes would stop working.
void BillImportWindow::copy_in() {
    filling_ = true;
    ui::set_text(path_, form_.path);
    ui::set_items(layout_, form_.layouts, form_.layout, false);
    refunds_->setChecked(form_.refunds_reduce);
    transfers_->setChecked(form_.transfers);
    // Uses the side now in the box, not one from the form: the rule boxes are a draft that form_
    // does not hold, so their content is kept.
    ui::set_items(rule_category_, form_.categories_of(rule_side_->currentText()),
                  rule_category_->currentText(), false);
    const bool mapping = !form_.file_columns.isEmpty();
    mapping_box_->setVisible(mapping);
    if (mapping) {
        // kNoColumn comes first, so every field can be cleared again, and an empty field in the
        // mapping selects it.
        const QStringList choices = QStringList{kNoColumn} + form_.file_columns;
        for (size_t i = 0; i < kMappingFields.size(); ++i) {
            const QString chosen = form_.mapping.*(kMappingFields[i].second);
            ui::set_items(mapping_columns_[i], choices, chosen.isEmpty() ? kNoColumn : chosen,
                          false);
        }
        ui::set_text(mapping_name_, form_.mapping.name);
    }
    filling_ = false;
    fill_preview();
    fill_left_out();
    fill_accounts();
    fill_rules();
    ui::set_live_text(status_, form_.status);
    import_->setEnabled(form_.can_import);
}

void BillImportWindow::fill_preview() {
    // The current row is noted before the refill and set again by number, so the cursor stays put
    // when the rows are shown again. If the new preview is shorter and that row is gone, no row is
    // chosen here.
    const int current = ui::current_row(preview_);
    preview_model_->refill(kPreviewTitles);
    if (current >= 0 && current < preview_model_->rowCount())
        preview_->setCurrentIndex(preview_model_->index(current, Tick));
    ui::fit_columns(preview_);
}

void BillImportWindow::fill_left_out() {
    left_model_->refill(kLeftOutTitles);
    ui::fit_columns(left_);
}

void BillImportWindow::fill_accounts() {
    accounts_model_->refill(kAccountTitles);
    ui::fit_columns(accounts_);
}

void BillImportWindow::fill_rules() {
    // Same by-number restoring as in fill_preview. Setting the current index can fire rule_picked,
    // which then copies that rule into the boxes.
    const int current = ui::current_row(rules_);
    rules_model_->refill(kRuleTitles);
    if (current >= 0 && current < rules_model_->rowCount())
        rules_->setCurrentIndex(rules_model_->index(current, 0));
    ui::fit_columns(rules_);
}

}  // namespace tw
