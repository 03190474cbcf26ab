#pragma once
// Controls made the one way every window makes them. A control that has no caption of its own
// (a box, a list) carries the caption beside it as its accessible name; a button or check box
// says what it is by its text, so it gets a fixed accessible name only where the text alone
// reads badly (spaced-out or mnemonic text, a "+" button). Labels whose text changes expose
// that text.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QAbstractItemModel;
class QAbstractItemView;
class QLayout;
class QMenu;
class QStandardItem;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QRadioButton;
class QToolButton;

namespace tw::ui {

inline constexpr int kTextLimit = 255;  // a text(255) column

/// What a screen reader should say for a caption: no '&', no trailing colon, no spaces that
/// only spread Chinese characters out ("确   定" → "确定").
QString spoken(const QString& text);

/// A label for `buddy` (Alt+letter moves there); the buddy's accessible name is the caption,
/// spoken.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent = nullptr);
/// A row "caption  field" of a form; the caption names the field.
QLabel* add_row(QFormLayout* form, const QString& text, QWidget* field);
/// A label whose text changes (totals, counts, a status): what it shows is what is read out.
QLabel* live_label(const QString& name, QWidget* parent = nullptr);
void set_live_text(QLabel* label, const QString& text);
/// The label beside an amount box: while typing it shows what the box will store ("= 20") or
/// why it would be refused. Named "<box's object name>_preview".
QLabel* amount_preview(QLineEdit* box, QWidget* parent);
/// A live label for a part of a bar: where its room is too narrow it shows the start of its
/// text with "…", and the whole text on hover; a screen reader reads the whole text.
QLabel* elided_label(const QString& name, QWidget* parent = nullptr);

QLineEdit* line_edit(QWidget* parent, const QString& caption, const QString& name,
                     int max_length = kTextLimit);
/// `mask` is the character shown for each typed one ('*' or 'X').
QLineEdit* password_edit(QWidget* parent, const QString& caption, const QString& name,
                         char mask = '*');
QComboBox* combo_box(QWidget* parent, const QString& caption, const QString& name,
                     bool editable = false);
/// A date box with a calendar drop-down, showing dates as `format`.
QDateEdit* date_edit(QWidget* parent, const QString& caption, const QString& name,
                     const QString& format);
/// Enter presses it while it has the focus (and anywhere in a dialog where it is the default).
QPushButton* push_button(QWidget* parent, const QString& text, const QString& name);
/// `spoken_name`: what the button does, where its text does not say it (a "+", a "…").
QToolButton* tool_button(QWidget* parent, const QString& text, const QString& name,
                         const QString& spoken_name = {});
QCheckBox* check_box(QWidget* parent, const QString& text, const QString& name);
QRadioButton* radio_button(QWidget* parent, const QString& text, const QString& name);

/// A report-style list over `model`, the way every window lists rows: whole rows selected
/// (`multi`: several at once), not editable, no grid and no wrapping, no row numbers, rows 22
/// pixels high.
QTableView* report_view(QWidget* parent, const QString& caption, const QString& name,
                        QAbstractItemModel* model, bool multi = true);

/// A read-only cell of a report list, centred vertically.
QStandardItem* cell(const QString& text, Qt::Alignment align = Qt::AlignLeft);
/// The selected rows of `list`, top to bottom.
std::vector<int> selected_rows(const QAbstractItemView* list);
/// The current row of `list`; -1 when there is none.
int current_row(const QAbstractItemView* list);
/// Runs `refresh`, which reads `list`'s rows anew, and puts back the selected rows, the current
/// one and the scroll place: a row is known by `key` (its id), so one another copy removed
/// is no longer selected and the others stay selected where they moved to.
void refresh_keeping_selection(QTableView* list, const std::function<QString(int row)>& key,
                               const std::function<void()>& refresh);

/// The keys of a report list: Enter acts on the current row (as a double click does), Delete
/// on the selection, the menu key or Shift+F10 opens `menu` at the current row. A key without an
/// action is left to the list.
struct ListKeys {
    std::function<void()> enter;
    std::function<void()> remove;
    QMenu* menu = nullptr;
};
void set_list_keys(QAbstractItemView* list, ListKeys keys);

/// A menu bar on top of the window of `layout` with a menu `title` whose items run those of
/// `menu` (taken as it is now). A right-click menu is a pop-up, and pop-ups are not on the
/// accessibility bus; a menu bar and its items are, can be activated there, and a keyboard
/// user reaches them with Alt.
void add_menu_bar(QLayout* layout, QMenu* menu, const QString& title);

/// A colour of the settings files, stored as 0xBBGGRR.
QColor colour_of(quint32 bgr);

/// Sets the text only when it differs, so the cursor stays where the user is typing.
void set_text(QLineEdit* edit, const QString& text);
/// Replaces the items (signals blocked) and selects `current`; -1 when it is not listed and
/// `keep_none`, else the first item. A box over a QStringListModel (a long list of plain texts)
/// gets the list whole.
void set_items(QComboBox* box, const QStringList& items, const QString& current,
               bool keep_none = true);

/// A control of `window` by caption (accessible name), object name or text; the way tests
/// and the windows themselves look controls up.
template <typename T>
T* find_control(const QWidget& window, const QString& name) {
    for (T* c : window.findChildren<T*>())
        if (c->accessibleName() == name || c->objectName() == name || c->property("text") == name)
            return c;
    return nullptr;
}

}  // namespace tw::ui
