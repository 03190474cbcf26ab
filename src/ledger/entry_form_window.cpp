/*
 * Builds the entry dialog and moves values between its controls and form_, on which the functions
 * of entry_form.h work. The usual round is copy_out, a call that changes form_, then refilling
 * only the boxes that call can have changed, so that other input survives. Two completers, one for
 * earlier notes and one for categories, are driven by the window itself: typing fills their lists,
 * and choosing a row writes the result back. The event filter adds what signals do not cover: the
 * pop-ups opening and closing, focus leaving the category box, and Enter in the note box.
 */
#include "ledger/entry_form_window.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QToolButton>

#include "ledger/calculator.h"
#include "ledger/category_window.h"
#include "payment/payment_account_window.h"
#include "store/messenger.h"
#include "ui/controls.h"

namespace tw {
namespace {

// The note box. While the list of earlier notes is open, the keys that choose from it or
// close it are the list's: the completer acts on what the box leaves alone.
class NoteEdit : public QPlainTextEdit {
  public:
    explicit NoteEdit(QWidget* parent) : QPlainTextEdit(parent) {}
    // Null until the window has created the completer, which in turn needs this box as its widget;
    // the key handler allows for that.
    QCompleter* completer = nullptr;

  protected:
    // An ignored event goes back to the completer, which then acts on it. Passed to the base class
    // instead, Enter would break the line and Tab would move the focus while the list is still
    // open.
    void keyPressEvent(QKeyEvent* event) override {
        if (completer && completer->popup()->isVisible()) switch (event->key()) {
                case Qt::Key_Enter:
                case Qt::Key_Return:
                case Qt::Key_Escape:
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                    event->ignore();
                    return;
                default:
                    break;
            }
        QPlainTextEdit::keyPressEvent(event);
    }
};

// A list that pops up under a box as the user types, driven by the window (not by the box,
// so the box's own completion stays out of the way).
QCompleter* typing_list(QWidget* box, QStringListModel* model, const QString& name,
                        QObject* parent) {
    auto* completer = new QCompleter(model, parent);
    // The model already holds nothing but matches, in their final order. Qt's own prefix filter
    // would drop a category found by its pinyin, since its name does not start with the typed
    // letters.
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // The completer is attached with setWidget and not installed in the box, so a chosen row is
    // not written into the box by Qt; the window's activated handlers do that.
    completer->setWidget(box);
    completer->setMaxVisibleItems(NoteHistory::kCompletions);
    completer->popup()->setObjectName(name);
    // show_choice reads this name back as the first part of the text it gives to screen readers.
    completer->popup()->setAccessibleName(name);
    return completer;
}

}  // namespace

// Creates the controls, then the completers, layouts and connections, and loads the form last,
// because filling the controls uses all of them, the note completer's pop-up included.
EntryFormWindow::EntryFormWindow(EntryRequest request, QWidget* parent) : QDialog(parent) {
    setModal(true);
    setFixedSize(396, 290);

    date_ = ui::date_edit(this, QStringLiteral("日期"), QStringLiteral("date"),
                          QStringLiteral("yyyy年M月d日"));
    income_ = ui::radio_button(this, QStringLiteral("收入"), QStringLiteral("income"));
    expense_ = ui::radio_button(this, QStringLiteral("支出"), QStringLiteral("expense"));
    auto* sides = new QButtonGroup(this);
    sides->addButton(income_);
    sides->addButton(expense_);

    amount_ = ui::line_edit(this, QStringLiteral("金额"), QStringLiteral("amount"));
    // Typed in, it finds a category by its characters or pinyin.
    category_ = ui::combo_box(this, QStringLiteral("收支分类"), QStringLiteral("category"), true);
    // Enter in an editable combo box would by default add the typed text as a new item, yet a
    // category has to come from the loaded list.
    category_->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box brings a completer of its own, which would compete with
    // category_completer_.
    category_->setCompleter(nullptr);
    // The filter sits on the combo box, not on its line edit: the combo box is the line edit's
    // focus proxy and so receives the focus events.
    category_->installEventFilter(this);
    category_list_ = new QStringListModel(this);
    category_completer_ =
        typing_list(category_->lineEdit(), category_list_, QStringLiteral("找到的收支分类"), this);
    add_category_ = ui::tool_button(this, QStringLiteral("+"), QStringLiteral("add_category"),
                                    QStringLiteral("添加分类"));
    payment_ = ui::combo_box(this, QStringLiteral("收支方式"), QStringLiteral("payment"));
    add_payment_ = ui::tool_button(this, QStringLiteral("+"), QStringLiteral("add_payment"),
                                   QStringLiteral("添加收支方式"));

    auto* note = new NoteEdit(this);
    note_ = note;
    note_->setObjectName(QStringLiteral("note"));
    note_->setTabChangesFocus(true);
    note_->installEventFilter(this);
    note_list_ = new QStringListModel(this);
    note_completer_ = typing_list(note_, note_list_, QStringLiteral("以前的备注"), this);
    // Set through the local pointer, which has the type that declares this member.
    note->completer = note_completer_;

    calculator_ = ui::push_button(this, QStringLiteral("计算器"), QStringLiteral("calculator"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would open the
    // calculator instead of confirming.
    calculator_->setAutoDefault(false);
    continuous_ = ui::check_box(this, QStringLiteral("连续记帐"), QStringLiteral("continuous"));
    confirm_ = ui::push_button(this, QStringLiteral("确   定"), QStringLiteral("confirm"));
    confirm_->setToolTip(QStringLiteral("【Enter键】"));
    confirm_->setDefault(true);

    choice_ = ui::live_label(QStringLiteral("选中的补全"), this);
    choice_->hide();
    for (QCompleter* c : {note_completer_, category_completer_}) {
        QAbstractItemView* list = c->popup();
        // Opening or closing a list need not change its current row, so show and hide are watched
        // besides the selection.
        list->installEventFilter(this);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, list] { show_choice(list); });
    }

    budget_note_ = ui::live_label(QStringLiteral("预算提示"), this);
    budget_note_->setWordWrap(true);
    budget_note_->hide();

    auto* side_label = new QLabel(QStringLiteral("种类："), this);
    auto* side_row = new QHBoxLayout;
    side_row->addWidget(side_label);
    side_row->addWidget(income_);
    side_row->addWidget(expense_);
    side_row->addStretch();
    // The label in front belongs to neither button alone, so each one carries its text as a
    // description.
    income_->setAccessibleDescription(QStringLiteral("种类"));
    expense_->setAccessibleDescription(QStringLiteral("种类"));

    auto* grid = new QGridLayout;
    grid->addWidget(ui::caption(QStringLiteral("日期："), date_, this), 0, 0);
    grid->addWidget(date_, 0, 1);
    grid->addLayout(side_row, 0, 2, 1, 2);
    grid->addWidget(ui::caption(QStringLiteral("金额："), amount_, this), 1, 0);
    grid->addWidget(amount_, 1, 1);
    grid->addWidget(ui::amount_preview(amount_, this), 1, 2, 1, 2);
    grid->addWidget(ui::caption(QStringLiteral("收支分类："), category_, this), 2, 0);
    grid->addWidget(category_, 2, 1);
    grid->addWidget(add_category_, 2, 2, Qt::AlignLeft);
    grid->addWidget(ui::caption(QStringLiteral("收支方式："), payment_, this), 3, 0);
    grid->addWidget(payment_, 3, 1);
    grid->addWidget(add_payment_, 3, 2, Qt::AlignLeft);
    grid->addWidget(ui::caption(QStringLiteral("备注："), note_, this), 4, 0, Qt::AlignTop);
    grid->addWidget(note_, 4, 1, 1, 3);
    // Columns 1 and 3 share the spare width, which keeps the "+" buttons of column 2 right beside
    // their boxes.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calculator_);
    buttons->addWidget(continuous_);
    buttons->addStretch();
    buttons->addWidget(confirm_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(choice_);
    layout->addWidget(budget_note_);
    layout->addLayout(buttons);

    setTabOrder(date_, income_);
    setTabOrder(income_, expense_);
    setTabOrder(expense_, amount_);
    setTabOrder(amount_, category_);
    setTabOrder(category_, add_category_);
    setTabOrder(add_category_, payment_);
    setTabOrder(payment_, note_);
    setTabOrder(note_, calculator_);
    setTabOrder(calculator_, continuous_);
    setTabOrder(continuous_, confirm_);

    // The clicked signal is sent for the user's action but not for setChecked, so copy_in can set
    // the side without reloading the categories.
    connect(income_, &QRadioButton::clicked, this, [this] { side_clicked(EntrySide::Income); });
    connect(expense_, &QRadioButton::clicked, this, [this] { side_clicked(EntrySide::Expense); });
    connect(add_category_, &QToolButton::clicked, this, &EntryFormWindow::open_category_window);
    connect(add_payment_, &QToolButton::clicked, this, &EntryFormWindow::open_payment_window);
    connect(calculator_, &QPushButton::clicked, this, &EntryFormWindow::open_calculator);
    connect(confirm_, &QPushButton::clicked, this, &EntryFormWindow::confirm);
    // Unlike clicked, textChanged is also sent when the program sets the text; filling_ exists to
    // tell the two apart.
    connect(note_, &QPlainTextEdit::textChanged, this, &EntryFormWindow::offer_notes);
    connect(note_completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { take_note(index.row()); });
    // textEdited reports typing only, so setEditText elsewhere does not reopen the list and no
    // guard is needed.
    connect(category_->lineEdit(), &QLineEdit::textEdited, this,
            &EntryFormWindow::offer_categories);
    connect(category_completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) {
                const int row = category_->findText(index.data().toString());
                if (row < 0) return;
                category_->setCurrentIndex(row);
                // Replaces the typed search by the full name, also when the chosen item was the
                // current one already.
                category_->setEditText(category_->itemText(row));
            });

    load([&] { return load_entry_form(form_, request); });
    // The date box holds the day alone. The time is kept here so that copy_out can put it back:
    // that of the stored entry when modifying, otherwise the time at which the form was opened.
    time_of_day_ = form_.date.time();
    amount_->setFocus();
}

// Overwrites every input control, so it suits a freshly loaded form. After a partial change the
// single fill functions are used instead.
void EntryFormWindow::copy_in() {
    setWindowTitle(form_.title);
    date_->setDate(form_.date.date());
    (form_.side == EntrySide::Income ? income_ : expense_)->setChecked(true);
    amount_->setText(form_.amount_text);
    fill_category_box();
    fill_payment_box();
    set_note(form_.note);
    continuous_->setChecked(form_.continuous);
    continuous_->setEnabled(form_.continuous_enabled);
}

// Has to run before any call that reads the form's input, as form_ does not follow the controls by
// itself. An entry of the 5th at 18:40 whose day is set to the 6th becomes the 6th at 18:40. The
// category is taken as typed, and confirm_entry checks it against the list.
void EntryFormWindow::copy_out() {
    form_.date = QDateTime(date_->date(), time_of_day_);
    form_.side = income_->isChecked() ? EntrySide::Income : EntrySide::Expense;
    form_.amount_text = amount_->text();
    form_.category = category_->currentText();
    form_.payment_method = payment_->currentText();
    form_.note = note_->toPlainText();
    form_.continuous = continuous_->isChecked();
}

void EntryFormWindow::fill_category_box() {
    ui::set_items(category_, form_.categories, form_.category, false);
}

void EntryFormWindow::fill_payment_box() {
    ui::set_items(payment_, form_.payment_methods, form_.payment_method, false);
}

void EntryFormWindow::side_clicked(EntrySide side) {
    // Takes the typed values into form_ first; choose_side then replaces the side, the category
    // list and the chosen category.
    copy_out();
    // A failure was told. Only the category box follows: copy_in would reset what is typed.
    (void)choose_side(form_, side);
    fill_category_box();
    amount_->setFocus();
}

void EntryFormWindow::open_category_window() {
    // The choices must be in form_ before the refill, which keeps what it finds there. Without
    // this, a category or payment method picked since the last copy would be lost.
    copy_out();
    CategoryWindow categories(this);
    categories.exec();
    (void)refill_entry_choices(form_);  // a failure was told; the boxes keep their items
    fill_category_box();
    fill_payment_box();
}

void EntryFormWindow::open_payment_window() {
    copy_out();
    PaymentAccountWindow accounts(this, true);
    // exec returns when the window closes, and the refill follows whatever its result, since
    // accounts may have been added before it was dismissed.
    accounts.exec();
    (void)refill_entry_choices(form_);  // a failure was told; the boxes keep their items
    fill_category_box();
    fill_payment_box();
}

void EntryFormWindow::open_calculator() {
    (void)start_calculator();  // a failure was shown; the form is not involved
}

void EntryFormWindow::confirm() {
    copy_out();
    const ConfirmOutcome outcome = confirm_entry(form_);
    // Set before the switch for every outcome: confirm_entry empties the note at its start, so an
    // old warning disappears even when the new attempt is refused.
    ui::set_live_text(budget_note_, form_.budget_note);
    budget_note_->setVisible(!form_.budget_note.isEmpty());
    switch (outcome) {
        case ConfirmOutcome::Added:
        case ConfirmOutcome::Modified:
            accept();
            break;
        case ConfirmOutcome::AddedStayOpen:
            // Only what confirm_entry changes after an add is written back: amount, note and
            // categories. Date, side and payment method stay as they are for the next entry.
            amount_->setText(form_.amount_text);
            set_note(form_.note);
            fill_category_box();
            amount_->setFocus();
            break;
        case ConfirmOutcome::Refused:
        case ConfirmOutcome::Failed:
            // Nothing is written back, so all input stays for another try. A row version renewed
            // by a refused save is already in form_ and has no control.
            amount_->setFocus();
            break;
    }
}

void EntryFormWindow::set_note(const QString& text) {
    // setPlainText sends textChanged at once; without the flag, offer_notes would open the list
    // for a text the user did not type.
    filling_ = true;
    note_->setPlainText(text);
    // setPlainText leaves the cursor at the start, while further typing should continue after the
    // text.
    note_->moveCursor(QTextCursor::End);
    filling_ = false;
    // A list that is still open was made for the previous text.
    note_completer_->popup()->hide();
}

void EntryFormWindow::offer_notes() {
    if (filling_) return;
    // Only the note and the side are copied, as the history is searched by these two.
    form_.note = note_->toPlainText();
    form_.side = income_->isChecked() ? EntrySide::Income : EntrySide::Expense;
    // Kept row for row in step with the texts shown, because take_note uses the chosen row as an
    // index into it.
    offered_ = note_completions(form_);
    QStringList texts;
    for (const NoteCompletion& c : offered_) texts << c.text();
    note_list_->setStringList(texts);
    if (offered_.empty()) {
        note_completer_->popup()->hide();
        return;
    }
    note_completer_->complete(note_->rect());
    // The best one is chosen: Enter takes it, Escape keeps what was typed.
    note_completer_->popup()->setCurrentIndex(note_completer_->completionModel()->index(0, 0));
}

void EntryFormWindow::take_note(int row) {
    // Guards the index: a row outside the current offers is ignored.
    if (row < 0 || size_t(row) >= offered_.size()) return;
    // Brings form_ up to date first, so that a category or method the completion does not replace
    // is refilled as the user left it.
    copy_out();
    accept_note_completion(form_, offered_[size_t(row)]);
    set_note(form_.note);
    fill_category_box();
    fill_payment_box();
}

// Only offers matches and leaves form_.category alone; the text is settled when a row is chosen or
// the focus leaves the box. Blank text closes the list.
void EntryFormWindow::offer_categories(const QString& typed) {
    const QStringList found =
        typed.trimmed().isEmpty() ? QStringList{} : matching_categories(form_, typed);
    category_list_->setStringList(found);
    QAbstractItemView* list = category_completer_->popup();
    if (found.isEmpty()) {
        list->hide();
        return;
    }
    // Under the whole box; the first one found is chosen by Enter.
    const QRect box(category_->lineEdit()->mapFrom(category_, QPoint(0, 0)), category_->size());
    // The rectangle is relative to the completer's widget, the line edit, though it should span
    // the whole combo box. With the line edit at (3, 2) inside the box, it starts at (-3, -2).
    category_completer_->complete(box);
    list->setCurrentIndex(category_completer_->completionModel()->index(0, 0));
}

// Turns whatever text is in the box into a listed category, or back into the one chosen before.
// With "餐饮" current and a typed text that finds nothing, the box shows "餐饮" again.
void EntryFormWindow::settle_category() {
    // What was chosen before is the box's current item; the text may be what was typed.
    form_.category = category_->itemText(category_->currentIndex());
    const QString settled = settle_typed_category(form_, category_->currentText());
    form_.category = settled;
    const int row = category_->findText(settled);
    // findText gives -1 for a name that is not listed, such as the empty text when the box has no
    // items; the index then stays put and only the text is set.
    if (row >= 0) category_->setCurrentIndex(row);
    category_->setEditText(settled);
}

void EntryFormWindow::show_choice(QAbstractItemView* list) {
    const QModelIndex chosen = list->currentIndex();
    // Called for selection changes as well as for show and hide, so the label disappears when the
    // list closes or has no current row.
    if (!list->isVisible() || !chosen.isValid()) {
        choice_->hide();
        return;
    }
    ui::set_live_text(
        choice_, typing_choice_text(list->accessibleName(), chosen.row(), list->model()->rowCount(),
                                    chosen.data().toString()));
    choice_->show();
}

// Focus lost to a pop-up does not settle the category: the user is still choosing from a list, and
// the search text must stay. All events go on to QDialog except Enter in the note box.
bool EntryFormWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        (watched == note_completer_->popup() || watched == category_completer_->popup()))
        show_choice(static_cast<QAbstractItemView*>(watched));
    // Leaving the category box with a search in it takes what it found.
    if (watched == category_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        settle_category();
    // Enter confirms from the note box too; Ctrl+Enter or Shift+Enter starts a new line.
    if (watched == note_ && event->type() == QEvent::KeyPress &&
        !note_completer_->popup()->isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad; both confirm through the
        // button's click, the same path as the mouse.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                note_->insertPlainText(QStringLiteral("\n"));
            else
                confirm_->click();
            // Reports the key as handled; otherwise the note box would add a line break of its
            // own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tw
