#pragma once
// The main window: toolbars, query line, ledger list, status bar, tray icon and pop-up menus;
// it hosts the ledger list and opens every other window.
#include <QDate>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "books/app_state.h"
#include "recurring/recurring.h"
#include "store/change_feed.h"
#include "store/record_store.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class QTemporaryFile;
class QTimer;

namespace tw {

struct SearchHit;

struct EntryRequest;
class LedgerTableModel;
class LedgerTableView;
class OverviewPane;
namespace ui {
class ChangeWatcher;
}

/// The main window's commands. Each is one QAction, made from one row of the command table
/// (main_window.cpp), that the menus, both toolbars and the tray menu share.
enum class Command {
    AddEntry,
    Today,
    Yesterday,
    ThisMonth,
    AllEntries,
    AllIncome,
    AllExpenses,
    Modify,
    Duplicate,
    Statistics,
    Delete,
    Categories,
    Pending,
    Gifts,
    CreditCard,
    Recurring,
    Chart,
    IncomeChart,
    ExpenseChart,
    MonthChart,
    QuarterChart,
    YearChart,
    PrintPage,
    MainView,
    ChangePassword,
    PasswordProtection,
    FilePassword,
    Backup,
    Restore,
    UploadBooks,
    DownloadBooks,
    Contacts,
    Colours,
    Skins,
    Sharing,
    StartWithDesktop,
    Calculator,
    Diary,
    ExcelImport,
    ExcelExport,
    Chat1,
    Chat2,
    Chat3,
    Upgrade,
    Feedback,
    Help,
    About,
    Exit,
    SwitchBook,
    GiftBalance,
    BillImport,
    Budget,
    RecycleBin,
    Undo,
    Redo,
    Find,
    Overview,
    Count
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    /// Today's date, from the system clock unless a test gives another.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Rebuilds the list from the database (what refresh_ledger_list runs).
    void refresh_list();
    /// F6 and "添加收支": a new entry, or the open entry form brought to the front.
    void add_entry();
    void modify_current_entry();
    /// Ctrl+D: the current entry copied to today.
    void duplicate_current_entry();
    void delete_selected_entries();
    void show_selection_totals();
    void toggle_main_window(bool minimise);

    LedgerTableModel* ledger_model() const { return model_; }
    LedgerTableView* ledger_view() const { return view_; }
    QString status_text() const;
    /// This month's overall budget use; empty without an overall budget.
    QString budget_status() const;
    /// What the catch-up of recurring entries did today ("周期帐目已自动记帐3笔"); empty when
    /// nothing.
    QString catch_up_note() const;
    QTimer* reminder_timer() const { return reminder_timer_; }
    /// What other copies on the server commit, and the connection's state; null on a data file.
    ui::ChangeWatcher* change_watcher() const { return watcher_; }
    /// The status bar's word on the server connection; empty while nothing happened to it.
    QString connection_status() const;
    /// One look at today's pending items, and on a new day the recurring entries' catch-up:
    /// what the reminder timer runs.
    void reminder_tick();
    QAction* command(Command c) const { return commands_[size_t(c)]; }
    /// The page "概览" beside the ledger list, and the pages' tabs.
    OverviewPane* overview() const { return overview_; }
    QTabWidget* pages() const { return pages_; }
    QMenu* main_menu() const { return main_menu_; }
    /// The tray icon's menu.
    QMenu* tray_menu() const;
    /// The command an action of a menu runs: its own QAction, or an item naming it otherwise.
    std::optional<Command> command_of(const QAction* action) const;

  signals:
    /// 切换帐本: the session has ended and this window closes; the login window opens.
    void book_switch_requested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void open_entry_form(EntryRequest request);
    void open_category_window();
    void open_change_password_window();
    void open_security_question_window();
    void open_file_password_window();
    void open_pending_window();
    void open_gift_window();
    void open_gift_balance_window();
    void open_payment_window();
    void open_recurring_window();
    void catch_up_recurring_entries();
    void show_catch_up(const CatchUp& done);
    void open_budget_window();
    void show_budget_use();
    void show_status_hint();
    void open_recycle_bin();
    void undo_entry();
    void redo_entry();
    void open_contacts_window();
    void open_diary_window();
    void open_search_window();
    void open_overview();
    void show_ledger_page();
    void open_search_hit(const SearchHit& hit);
    void open_pie_chart();
    void open_income_chart();
    void open_expense_chart();
    void open_month_chart();
    void open_quarter_chart();
    void open_year_chart();
    void print_page();
    void export_workbook_rows();
    void import_workbook_rows();
    void open_bill_import_window();
    void back_up_data();
    void restore_data();
    void upload_books_to_server();
    void download_books_to_file();
    void show_colour_settings();
    void show_skin_settings();
    void show_sharing_settings();
    void toggle_start_with_desktop();
    void open_first_contact();
    void open_second_contact();
    void open_third_contact();
    void open_upgrade_page();
    void open_feedback_page();
    void open_help_page();
    void open_about_page();
    void exit_program();
    void switch_book();

    void build_commands();
    void build_menus();
    void build_menu_bar();
    void build_toolbars();
    void build_query_line();
    void build_list();
    void build_status_bar();
    void build_tray();
    void place_window();

    void show_mode(ListMode mode);
    void show_today();
    void show_yesterday();
    void show_this_month();
    void show_all_entries();
    void show_all_income();
    void show_all_expenses();
    void hide_main_window();
    void set_status(const QString& text);
    void show_changes_of_others(const std::vector<SeenChange>& changes, bool missed);
    void show_connection_state(const QString& text);
    /// The list rebuilt where the user is: the same rows selected, the same place scrolled to.
    void refresh_in_place();
    void refresh_category_box();
    void sort_by_header(int column);
    void show_list_state();
    void show_step_status(const QString& text);
    void date_boxes_changed();
    void days_clicked();
    void category_chosen(int index);
    void play_reminder_sound();
    void start_calculator_clicked();
    void show_main_menu(const QPoint& global);

    RecordStore store_;
    LedgerTableModel* model_ = nullptr;
    LedgerTableView* view_ = nullptr;
    QTabWidget* pages_ = nullptr;
    OverviewPane* overview_ = nullptr;
    QComboBox* days_box_ = nullptr;
    QDateEdit* from_box_ = nullptr;
    QDateEdit* to_box_ = nullptr;
    QComboBox* category_box_ = nullptr;
    QLabel* status_label_ = nullptr;  // the totals line, read out as it changes
    QString saved_status_text_;
    QLabel* budget_label_ = nullptr;      // this month's overall budget use
    QLabel* catch_up_label_ = nullptr;    // what the day's catch-up of recurring entries did
    QLabel* hint_label_ = nullptr;        // 按F6键随时记帐, hidden while a note shows
    QLabel* connection_label_ = nullptr;  // the server connection lost or back
    ui::ChangeWatcher* watcher_ = nullptr;

    std::array<QAction*, size_t(Command::Count)> commands_{};
    QMenu* list_menu_ = nullptr;
    QMenu* main_menu_ = nullptr;
    QMenu* password_menu_ = nullptr;
    QMenu* data_menu_ = nullptr;
    QMenu* more_menu_ = nullptr;
    QMenu* contact_menu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;

    QTimer* reminder_timer_ = nullptr;
    QObject* sound_ = nullptr;  // app/reminder_sound.h
    QTemporaryFile* sound_file_ = nullptr;

    QPointer<QDialog> entry_form_;
    QDate caught_up_on_;          // the day the recurring entries were last caught up
    bool session_ended_ = false;  // 切换帐本 made the closing backup already
    bool place_known_ = false;    // size.ini and position.ini are written only after they were read
};

}  // namespace tw
