/*
 * Builds the widgets windows are put together from, with their names, object names and key
 * handling. Captions and button texts go through spoken() to become accessible names, while live
 * labels are renamed on each set_live_text. For lists, report_view makes the view, set_list_keys
 * adds the keyboard, and refresh_keeping_selection carries the user's place over a reload by row
 * key. No state is shared between calls: widgets belong to the parent passed in, and signal
 * connections and an event filter do the later work.
 */
#include "ui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStandardItem>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>

#include "store/amount_text.h"

namespace tw::ui {
// `key` is called both before and after `refresh`, so it must answer for the rows as they are at
// that moment. If the row with key "7" was selected at row 2 and comes back at row 5, row 5 is
// selected. Rows that share a key are selected together, and the last of them becomes current.
void refresh_keeping_selection(QTableView* list, const std::function<QString(int row)>& key,
                               const std::function<void()>& refresh) {
    QSet<QString> selected;
    for (int row : selected_rows(list)) selected.insert(key(row));
    const QModelIndex current = list->currentIndex();
    const QString current_key = current.isValid() ? key(current.row()) : QString();
    const int current_column = current.isValid() ? current.column() : 0;
    const int scrolled = list->verticalScrollBar()->value();
    refresh();
    // Asked for only after the refresh, which may have given the list another model.
    QAbstractItemModel* model = list->model();
    // With nothing selected and no current row before, whatever `refresh` chose is left alone.
    if (!selected.isEmpty() || current.isValid()) {
        QItemSelection selection;
        const int last = model->columnCount() - 1;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString k = key(row);
            // NoUpdate moves the current cell without touching the selection, which is set in one
            // piece after the loop. If the old current row is gone, the current cell stays where
            // `refresh` left it.
            if (current.isValid() && k == current_key)
                list->selectionModel()->setCurrentIndex(model->index(row, current_column),
                                                        QItemSelectionModel::NoUpdate);
            if (selected.contains(k))
                selection.select(model->index(row, 0), model->index(row, last));
        }
        // In place of what the window chose for new rows (its first row, say).
        list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    list->doItemsLayout();  // the scroll range of the new rows, before the place is put back
    // The scroll bar clamps the value, so a list that became shorter ends up at its new end.
    list->verticalScrollBar()->setValue(scrolled);
}

namespace {

// Everything from U+2E80 up counts, full-width punctuation such as U+FF1A included; Latin letters
// and digits do not.
bool is_wide(QChar c) { return c.unicode() >= 0x2E80; }

// A fixed accessible name only where the spoken form differs from what the control shows.
void name_if_needed(QWidget* control, const QString& text) {
    // While no name is set, Qt reads out the button's own text, so a later change of text is
    // followed too.
    const QString name = spoken(text);
    if (name != text) control->setAccessibleName(name);
}

// text() always holds the whole text; the shortening is worked out anew at each paint and hover,
// so it follows the width.
class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;
    // A QLabel without word wrap asks for the width of its whole text and could not be squeezed.
    // Two ellipses are the floor here.
    QSize minimumSizeHint() const override {
        return {fontMetrics().horizontalAdvance(QStringLiteral("……")),
                QLabel::minimumSizeHint().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect room = contentsRect();
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(),
                              shown(room.width()), foregroundRole());
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            const QString& whole = text();
            // Measured with the same width as the painting, so the tip appears exactly when the
            // text on screen is cut.
            if (shown(contentsRect().width()) != whole)
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), whole, this);
            else
                QToolTip::hideText();
            return true;
        }
        return QLabel::event(e);
    }

  private:
    QString shown(int width) const {
        return fontMetrics().elidedText(text(), Qt::ElideRight, width);
    }
};

}  // namespace

// Spaces go only where both neighbours are wide: "确   定(&O)：" becomes "确定(O)", but "A 账 户" becomes
// "A 账户", keeping the space after the Latin letter.
QString spoken(const QString& text) {
    QString in = text.trimmed();
    in.remove(u'&');
    if (in.endsWith(u'：') || in.endsWith(u':')) in.chop(1);
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == u' ') {
            qsizetype next = i;
            while (next < in.size() && in[next] == u' ') ++next;
            if (!out.isEmpty() && next < in.size() && is_wide(out.back()) && is_wide(in[next])) {
                // The loop's own ++i then lands on the character after the run of spaces.
                i = next - 1;
                continue;
            }
        }
        out += in[i];
    }
    return out;
}

// A null buddy gives a plain label. Make a combo box editable before passing it here: its line
// edit exists only from then on, and one made later would go unnamed. A name the buddy already had
// is replaced.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (buddy) {
        label->setBuddy(buddy);
        buddy->setAccessibleName(spoken(text));
        // The typing part of a drop-down box is a text box of its own on the bus.
        if (auto* box = qobject_cast<QComboBox*>(buddy); box && box->lineEdit())
            box->lineEdit()->setAccessibleName(spoken(text));
    }
    return label;
}

// The field must not be null, since the label takes its parent from it.
QLabel* add_row(QFormLayout* form, const QString& text, QWidget* field) {
    QLabel* label = caption(text, field, field->parentWidget());
    form->addRow(label, field);
    return label;
}

QLabel* live_label(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QLabel* elided_label(const QString& name, QWidget* parent) {
    auto* label = new ElidedLabel(parent);
    label->setObjectName(name);
    // Ignored makes the layout disregard the width of the text, so a long text cannot widen the
    // bar.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Change a live label through here: once it has an accessible name, setText alone would leave the
// old one to be read out.
void set_live_text(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text);
}

// Give the box its object name first, as the label's is derived from it now: "price" leads to
// "price_preview".
QLabel* amount_preview(QLineEdit* box, QWidget* parent) {
    QLabel* label = live_label(box->objectName() + QStringLiteral("_preview"), parent);
    // The label is the connection's context object, so the connection ends with whichever of the
    // two goes first.
    QObject::connect(box, &QLineEdit::textChanged, label, [label](const QString& text) {
        set_live_text(label, amount_preview_text(text));
    });
    // textChanged reports later edits only; this covers the text already in the box.
    set_live_text(label, amount_preview_text(box->text()));
    return label;
}

QLineEdit* line_edit(QWidget* parent, const QString& caption, const QString& name, int max_length) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(spoken(caption));
    edit->setMaxLength(max_length);
    return edit;
}

QLineEdit* password_edit(QWidget* parent, const QString& caption, const QString& name, char mask) {
    auto* edit = line_edit(parent, caption, name);
    edit->setEchoMode(QLineEdit::Password);
    // The style sheet wants the character's code, 42 for '*' and 88 for 'X'. Without the int cast,
    // arg would insert the character itself.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(int(mask)));
    return edit;
}

QComboBox* combo_box(QWidget* parent, const QString& caption, const QString& name, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(spoken(caption));
    box->setEditable(editable);
    // The line edit exists only after setEditable(true), so this has to follow it.
    if (box->lineEdit()) box->lineEdit()->setAccessibleName(spoken(caption));
    return box;
}

QDateEdit* date_edit(QWidget* parent, const QString& caption, const QString& name,
                     const QString& format) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(spoken(caption));
    box->setDisplayFormat(format);
    box->setCalendarPopup(true);
    return box;
}

QPushButton* push_button(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    name_if_needed(b, text);
    b->setAutoDefault(true);  // Enter presses it while it has the focus
    return b;
}

QToolButton* tool_button(QWidget* parent, const QString& text, const QString& name,
                         const QString& spoken_name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    if (!spoken_name.isEmpty()) {
        b->setAccessibleName(spoken_name);
        b->setToolTip(spoken_name);
    } else {
        name_if_needed(b, text);
    }
    // By default a tool button takes the focus by Tab only; this lets a click give it too.
    b->setFocusPolicy(Qt::StrongFocus);
    b->setProperty("push", true);  // framed as a push button by the skins' style sheet
    return b;
}

QCheckBox* check_box(QWidget* parent, const QString& text, const QString& name) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    name_if_needed(box, text);
    return box;
}

QRadioButton* radio_button(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QRadioButton(text, parent);
    b->setObjectName(name);
    name_if_needed(b, text);
    return b;
}

void set_text(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

// The box's signals are blocked throughout, so a caller that acts on a change of choice must do so
// itself afterwards. An unchanged list is not set again.
void set_items(QComboBox* box, const QStringList& items, const QString& current, bool keep_none) {
    const bool blocked = box->blockSignals(true);
    if (auto* list = qobject_cast<QStringListModel*>(box->model())) {
        if (list->stringList() != items) list->setStringList(items);
    } else {
        QStringList now;
        for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
        if (now != items) {
            box->clear();
            box->addItems(items);
        }
    }
    // With items A and B and `current` C, the result is -1, or 0 (A) when `keep_none` is false. An
    // empty `current` is not looked up at all.
    int at = current.isEmpty() ? -1 : int(items.indexOf(current));
    if (at < 0 && !keep_none && !items.isEmpty()) at = 0;
    box->setCurrentIndex(at);
    // Puts back the earlier state instead of false, so a caller that had blocked the signals keeps
    // them blocked.
    box->blockSignals(blocked);
}

// The caption becomes the accessible name as it stands, without spoken(). The view does not own
// the model, so the caller keeps it alive.
QTableView* report_view(QWidget* parent, const QString& caption, const QString& name,
                        QAbstractItemModel* model, bool multi) {
    auto* view = new QTableView(parent);
    view->setObjectName(name);
    view->setAccessibleName(caption);
    // This gives the view a new selection model, so connect to selection signals only once the
    // view is returned.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// Pass only the horizontal alignment, the vertical part is added here. The item belongs to the
// caller until a model takes it.
QStandardItem* cell(const QString& text, Qt::Alignment align) {
    auto* item = new QStandardItem(text);
    item->setTextAlignment(align | Qt::AlignVCenter);
    item->setEditable(false);
    return item;
}

// The list must have a model. selectedRows counts only rows selected across all columns and
// follows no row order, hence the sort: picking row 5 and then 2 gives 2, 5.
std::vector<int> selected_rows(const QAbstractItemView* list) {
    std::vector<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int current_row(const QAbstractItemView* list) {
    const QModelIndex current = list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

namespace {

// A child of the list, so it goes when the list does. The menu is not owned and has to outlive it.
// Returning true keeps a handled key from the list.
class ListKeyFilter : public QObject {
  public:
    ListKeyFilter(QAbstractItemView* list, ListKeys keys)
        : QObject(list), list_(list), keys_(std::move(keys)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_ || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && keys_.enter) {
            keys_.enter();
            return true;
        }
        if (key == Qt::Key_Delete && keys_.remove) {
            keys_.remove();
            return true;
        }
        // Shift must be the only modifier: Ctrl+Shift+F10 goes to the list.
        const bool shift_f10 =
            key == Qt::Key_F10 && static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
        if ((key == Qt::Key_Menu || shift_f10) && keys_.menu) {
            // The rectangle is in viewport coordinates. Without a current row it is invalid, and
            // the menu opens at the viewport's top left corner.
            const QRect at = list_->visualRect(list_->currentIndex());
            keys_.menu->popup(
                list_->viewport()->mapToGlobal(at.isValid() ? at.center() : QPoint()));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QAbstractItemView* list_;
    ListKeys keys_;
};

}  // namespace

// A second call for the same list adds a filter instead of replacing the first; the newest sees a
// key before the older one.
void set_list_keys(QAbstractItemView* list, ListKeys keys) {
    list->installEventFilter(new ListKeyFilter(list, std::move(keys)));
}

// The layout must already sit on a widget, which becomes the bar's parent. Actions added to `menu`
// later, or texts changed later, do not reach the bar; only the enabled state is followed.
void add_menu_bar(QLayout* layout, QMenu* menu, const QString& title) {
    auto* bar = new QMenuBar(layout->parentWidget());
    menu->setTitle(title);
    QMenu* shown = bar->addMenu(title);
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            shown->addSeparator();
            continue;
        }
        // Queued: an item activated through the accessibility bus answers at once instead of
        // after the window or question it opens is closed.
        QAction* item = shown->addAction(action->text());
        // The signal reports later changes only, so the present state is copied first.
        item->setEnabled(action->isEnabled());
        QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
        QObject::connect(item, &QAction::triggered, action, &QAction::trigger,
                         Qt::QueuedConnection);
    }
    layout->setMenuBar(bar);
}

// Red is the lowest byte: 0xFF8000 gives red 0, green 128, blue 255. Bits above the lower 24 are
// ignored.
QColor colour_of(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

}  // namespace tw::ui
