#pragma once
// The main window: toolbars, query line, ledger list, status bar, tray icon and pop-up menus;
// it hosts the ledger list and opens every other window.
#include <QDialog>
#include <QMainWindow>
#include <QPointer>

#include "store/record_store.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QSoundEffect;
class QSystemTrayIcon;
class QTemporaryFile;
class QTimer;

namespace tw {

struct EntryRequest;
class LedgerTableModel;
class LedgerTableView;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Rebuilds the list from the database (what refresh_ledger_list runs).
    void refresh_list();
    /// F6 and "添加收支": a new entry, or the open entry form brought to the front.
    void add_entry();
    void modify_current_entry();
    void delete_selected_entries();
    void show_selection_totals();
    void toggle_main_window(bool minimise);

    LedgerTableModel* ledger_model() const { return model_; }
    LedgerTableView* ledger_view() const { return view_; }
    QString status_text() const;
    QTimer* reminder_timer() const { return reminder_timer_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The windows other people build; filled in when they join this one.
    void open_entry_form(EntryRequest request);
    void open_category_window();
    void open_change_password_window();
    void open_security_question_window();

    void build_menus();
    void build_toolbars();
    void build_query_line();
    void build_list();
    void build_status_bar();
    void build_tray();
    void place_window();

    void show_mode(int mode);
    void show_all_entries();
    void sort_by_header(int column);
    void date_boxes_changed();
    void days_clicked();
    void category_chosen(int index);
    void reminder_tick();
    void play_reminder_sound();
    void start_calculator_clicked();
    void show_main_menu(const QPoint& global);

    QAction* action(const QString& text, bool enabled = true);

    RecordStore store_;
    LedgerTableModel* model_ = nullptr;
    LedgerTableView* view_ = nullptr;
    QComboBox* days_box_ = nullptr;
    QDateEdit* from_box_ = nullptr;
    QDateEdit* to_box_ = nullptr;
    QComboBox* category_box_ = nullptr;
    QLabel* status_label_ = nullptr;
    QString saved_status_text_;

    QMenu* list_menu_ = nullptr;
    QMenu* main_menu_ = nullptr;
    QMenu* password_menu_ = nullptr;
    QMenu* data_menu_ = nullptr;
    QMenu* more_menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;

    QTimer* reminder_timer_ = nullptr;
    QSoundEffect* sound_ = nullptr;
    QTemporaryFile* sound_file_ = nullptr;

    QPointer<QDialog> entry_form_;
    bool place_known_ = false;  // size.ini and position.ini are written only after they were read
};

}  // namespace tw
