#pragma once
#include <QDialog>
#include <QTime>

#include "ledger/entry_form.h"
#include "ui/form_window.h"

class QAbstractItemView;
class QCheckBox;
class QComboBox;
class QCompleter;
class QStringListModel;
class QLabel;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tw {

/// @brief The modal form that adds one ledger entry or modifies the one its request names.
class EntryFormWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit EntryFormWindow(EntryRequest request = EntryRequest::add(), QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void copy_in() override;
    void copy_out() override;
    void fill_category_box();
    void fill_payment_box();
    void side_clicked(EntrySide side);
    void open_category_window();
    void open_payment_window();
    void open_calculator();
    void confirm();
    void set_note(const QString& text);
    void offer_notes();
    void take_note(int row);
    void offer_categories(const QString& typed);
    void settle_category();

    EntryForm form_;
    QTime time_of_day_;  // the date box shows only the date
    QDateEdit* date_ = nullptr;
    QRadioButton* income_ = nullptr;
    QRadioButton* expense_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QComboBox* category_ = nullptr;
    QToolButton* add_category_ = nullptr;
    QComboBox* payment_ = nullptr;
    QToolButton* add_payment_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* calculator_ = nullptr;
    QCheckBox* continuous_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QLabel* budget_note_ = nullptr;  // shown after an add that went over a budget

    // 备注's completions and the categories the typed text finds, each in a pop-up list.
    QCompleter* note_completer_ = nullptr;
    QStringListModel* note_list_ = nullptr;
    std::vector<NoteCompletion> offered_;
    QCompleter* category_completer_ = nullptr;
    QStringListModel* category_list_ = nullptr;
    bool filling_ = false;  // the program, not the user, is changing the note
    // The item chosen in an open list, told in the form: a pop-up is not on the bus.
    QLabel* choice_ = nullptr;
    void show_choice(QAbstractItemView* list);
};

}  // namespace tw
