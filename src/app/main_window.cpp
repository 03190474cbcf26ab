#include "app/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "app/help_text.h"
#include "app/help_window.h"
#include "app/reminder_sound.h"
#include "app/session.h"
#include "app/tiles.h"
#include "app/window_place.h"
#include "books/app_state.h"
#include "books/change_password_window.h"
#include "books/ledger_refresh.h"
#include "books/live_changes.h"
#include "books/recycle_bin_window.h"
#include "books/security_question_window.h"
#include "charts/category_chart_window.h"
#include "charts/comparison_chart_window.h"
#include "charts/pie_chart_window.h"
#include "contacts/contact_window.h"
#include "diary/diary_page_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_balance_window.h"
#include "gifts/gift_window.h"
#include "ledger/budget_window.h"
#include "ledger/calculator.h"
#include "ledger/category_window.h"
#include "ledger/entry_form_window.h"
#include "ledger/ledger_actions.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "ledger/search_window.h"
#include "overview/overview.h"
#include "overview/overview_pane.h"
#include "payment/payment_account_window.h"
#include "pending/pending_window.h"
#include "prefs/advertisement_starter.h"
#include "prefs/automatic_backup.h"
#include "prefs/autostart.h"
#include "prefs/data_file_password_window.h"
#include "prefs/prefs_commands.h"
#include "printing/ledger_print_source.h"
#include "printing/print_preview_window.h"
#include "recurring/recurring.h"
#include "recurring/recurring_window.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/store_choice.h"
#include "ui/change_watcher.h"
#include "ui/controls.h"
#include "ui/global_hot_key.h"
#include "ui/list_columns.h"
#include "workbook/workbook_commands.h"

namespace tw {
namespace {

QIcon program_icon() { return tile_icon(Tile::Program); }

// In a list of commands: a separator line.
constexpr Command kLine = Command::Count;

// How often the server connection is looked at besides its socket, and a lost one tried again.
constexpr std::chrono::seconds kServerLookPeriod{1};

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowIcon(program_icon());
    resize(kMainWidth, kMainHeight);
    build_commands();
    build_menus();
    build_menu_bar();
    build_toolbars();
    build_list();
    build_query_line();
    build_status_bar();

    // The reminder looks first after 2 seconds.
    reminder_timer_ = new QTimer(this);
    reminder_timer_->setInterval(kReminderFirstPeriod);
    connect(reminder_timer_, &QTimer::timeout, this, &MainWindow::reminder_tick);

    build_tray();

    // F6 anywhere on the desktop: a new entry. The grab takes the key before the program
    // sees it; where no grab can be had, the command's own F6 works inside the program.
    auto* hot_key = new GlobalHotKey(Qt::Key_F6, this);
    if (hot_key->registered())
        connect(hot_key, &GlobalHotKey::activated, command(Command::AddEntry), &QAction::trigger);
    auto* menu_key = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menu_key, &QShortcut::activated, this,
            [this] { show_main_menu(mapToGlobal(QPoint(20, 20))); });

    place_window();

    set_ledger_refresh([this] { refresh_list(); });
    CatchUp caught_up;
    caught_up_on_ = clock_today();
    (void)start_session(caught_up_on_, caught_up);  // a failed catch-up was shown
    refresh_list();
    show_catch_up(caught_up);
    if (overview_at_login()) open_overview();
    reminder_timer_->start();
    if (uses_server())
        watcher_ = new ui::ChangeWatcher(
            [this](const std::vector<SeenChange>& changes, bool missed) {
                show_changes_of_others(changes, missed);
            },
            [this](const QString& text) { show_connection_state(text); }, kServerLookPeriod, this);
    new AdvertisementStarter(this);
}

// The registered callback holds this window's address, so it is taken back before the window goes;
// a later refresh would otherwise call into a destroyed object.
MainWindow::~MainWindow() { set_ledger_refresh(nullptr); }

void MainWindow::build_commands() {
    using C = Command;
    const QKeySequence none;
    // A command without a slot is shown disabled: its window is not part of this program.
    // Keys: Program reaches the command from every window of the program, List only while
    // the ledger list has the focus, Window while the main window is active.
    const Qt::ShortcutContext Program = Qt::ApplicationShortcut, List = Qt::WidgetShortcut,
                              Window = Qt::WindowShortcut;
    struct Row {
        Command id;
        const char* text;
        Tile icon;
        QKeySequence keys;
        Qt::ShortcutContext reach;
        void (MainWindow::*slot)();
    };
    const Row table[] = {
        {C::AddEntry, "添加收支", Tile::AddEntry, Qt::Key_F6, Program, &MainWindow::add_entry},
        {C::Today, "今天帐目", Tile::Today, none, Window, &MainWindow::show_today},
        {C::Yesterday, "昨天帐目", Tile::Yesterday, none, Window, &MainWindow::show_yesterday},
        {C::ThisMonth, "本月帐目", Tile::ThisMonth, none, Window, &MainWindow::show_this_month},
        {C::AllEntries, "所有帐目", Tile::AllEntries, none, Window, &MainWindow::show_all_entries},
        {C::AllIncome, "所有收入", Tile::AllIncome, none, Window, &MainWindow::show_all_income},
        {C::AllExpenses, "所有支出", Tile::AllExpenses, none, Window,
         &MainWindow::show_all_expenses},
        {C::Modify, "修改", Tile::None, Qt::Key_Return, List, &MainWindow::modify_current_entry},
        {C::Duplicate, "复制到今天", Tile::None, Qt::CTRL | Qt::Key_D, Window,
         &MainWindow::duplicate_current_entry},
        {C::Statistics, "统计", Tile::None, none, Window, &MainWindow::show_selection_totals},
        {C::Delete, "删除", Tile::None, QKeySequence::Delete, List,
         &MainWindow::delete_selected_entries},
        {C::Categories, "分类管理", Tile::Categories, none, Window,
         &MainWindow::open_category_window},
        {C::Pending, "预结算管理", Tile::Pending, none, Window, &MainWindow::open_pending_window},
        {C::Gifts, "礼尚往来", Tile::None, none, Window, &MainWindow::open_gift_window},
        {C::CreditCard, "信用卡", Tile::None, none, Window, &MainWindow::open_payment_window},
        {C::Recurring, "周期帐目", Tile::None, none, Window, &MainWindow::open_recurring_window},
        {C::Chart, "收支图表", Tile::Pie, none, Window, &MainWindow::open_pie_chart},
        {C::IncomeChart, "收入项目图表", Tile::Bars, none, Window, &MainWindow::open_income_chart},
        {C::ExpenseChart, "支出项目图表", Tile::Bars, none, Window,
         &MainWindow::open_expense_chart},
        {C::MonthChart, "月收支对比图", Tile::MonthChart, none, Window,
         &MainWindow::open_month_chart},
        {C::QuarterChart, "季度收支对比图", Tile::QuarterChart, none, Window,
         &MainWindow::open_quarter_chart},
        {C::YearChart, "年度收支对比图", Tile::YearChart, none, Window,
         &MainWindow::open_year_chart},
        {C::PrintPage, "打印本页", Tile::PrintPage, none, Window, &MainWindow::print_page},
        {C::MainView, "主界面", Tile::None, none, Window, &MainWindow::hide_main_window},
        {C::ChangePassword, "修改密码", Tile::None, none, Window,
         &MainWindow::open_change_password_window},
        {C::PasswordProtection, "密码保护", Tile::None, none, Window,
         &MainWindow::open_security_question_window},
        {C::FilePassword, "数据文件密码", Tile::None, none, Window,
         &MainWindow::open_file_password_window},
        {C::Backup, "数据备份", Tile::None, none, Window, &MainWindow::back_up_data},
        {C::Restore, "还原数据", Tile::None, none, Window, &MainWindow::restore_data},
        // Moving books to and from a server (prefs/book_transfer.h).
        {C::UploadBooks, "上传到服务器", Tile::None, none, Window,
         &MainWindow::upload_books_to_server},
        {C::DownloadBooks, "下载到本机", Tile::None, none, Window,
         &MainWindow::download_books_to_file},
        {C::Contacts, "通讯录", Tile::None, none, Window, &MainWindow::open_contacts_window},
        {C::Colours, "收支颜色设置", Tile::None, none, Window, &MainWindow::show_colour_settings},
        {C::Skins, "皮肤设置", Tile::None, none, Window, &MainWindow::show_skin_settings},
        {C::Sharing, "共享设置", Tile::None, none, Window, &MainWindow::show_sharing_settings},
        {C::StartWithDesktop, "开机自启动", Tile::None, none, Window,
         &MainWindow::toggle_start_with_desktop},
        {C::Calculator, "计算器", Tile::None, none, Window, &MainWindow::start_calculator_clicked},
        {C::Diary, "日记本", Tile::None, none, Window, &MainWindow::open_diary_window},
        {C::ExcelImport, "EXCEL导入", Tile::None, none, Window, &MainWindow::import_workbook_rows},
        {C::ExcelExport, "EXCEL导出", Tile::None, none, Window, &MainWindow::export_workbook_rows},
        {C::Chat1, "一号Q聊", Tile::None, none, Window, &MainWindow::open_first_contact},
        {C::Chat2, "二号Q聊", Tile::None, none, Window, &MainWindow::open_second_contact},
        {C::Chat3, "三号Q聊", Tile::None, none, Window, &MainWindow::open_third_contact},
        {C::Upgrade, "软件升级", Tile::None, none, Window, &MainWindow::open_upgrade_page},
        {C::Feedback, "问题反馈", Tile::None, none, Window, &MainWindow::open_feedback_page},
        {C::Help, "使用帮助", Tile::None, none, Window, &MainWindow::open_help_page},
        {C::About, "关于", Tile::None, none, Window, &MainWindow::open_about_page},
        {C::Exit, "退出", Tile::None, none, Window, &MainWindow::exit_program},
        {C::SwitchBook, "切换帐本", Tile::None, none, Window, &MainWindow::switch_book},
        {C::GiftBalance, "人情往来", Tile::None, none, Window,
         &MainWindow::open_gift_balance_window},
        {C::BillImport, "帐单导入", Tile::None, none, Window, &MainWindow::open_bill_import_window},
        {C::Budget, "预算", Tile::None, none, Window, &MainWindow::open_budget_window},
        {C::RecycleBin, "回收站", Tile::None, none, Window, &MainWindow::open_recycle_bin},
        {C::Undo, "撤销", Tile::None, QKeySequence::Undo, Window, &MainWindow::undo_entry},
        {C::Redo, "重做", Tile::None, Qt::CTRL | Qt::Key_Y, Window, &MainWindow::redo_entry},
        {C::Find, "查找", Tile::None, QKeySequence::Find, Window, &MainWindow::open_search_window},
        {C::Overview, "概览", Tile::None, none, Window, &MainWindow::open_overview},
    };
    for (const Row& row : table) {
        auto* a = new QAction(QString::fromUtf8(row.text), this);
        if (row.icon != Tile::None) a->setIcon(tile_icon(row.icon));
        a->setShortcut(row.keys);
        a->setShortcutContext(row.reach);
        a->setEnabled(row.slot != nullptr);
        // Queued: an item activated through the accessibility bus answers at once instead of
        // after the window it opens is closed (the screen reader would wait until then).
        if (row.slot) connect(a, &QAction::triggered, this, row.slot, Qt::QueuedConnection);
        commands_[size_t(row.id)] = a;
    }
    for (QAction* a : commands_)
        if (!a) qFatal("a main-window command has no row in the command table");
    // Cleared at every start: it shows what was chosen in this session.
    command(C::StartWithDesktop)->setCheckable(true);
    // A run on a server has no data file of its own to upload.
    command(C::UploadBooks)->setEnabled(!uses_server());
}

namespace {

// A menu item: a command, under the menu's own text where that menu names it differently.
struct Item {
    Item(Command c) : id(c) {}  // implicit: a plain command reads as itself in the lists
    // The label is kept as a bare pointer, so it must outlive the item; the lists here pass string
    // literals.
    Item(Command c, const char* label) : id(c), text(label) {}
    Command id;
    // Null shows the command's own action; any other value makes add_commands create a second
    // action that forwards to it.
    const char* text = nullptr;
};

// On an item naming a command its own way: which command it runs.
constexpr char kCommandProperty[] = "command";

// Appends the items to a menu or toolbar in the order of the list, so several calls can fill the
// same one piece by piece. A plain item adds the shared action itself, and its text, key, mark and
// enabled state are then the same everywhere. The actions must exist already, so build_commands
// has to run first.
void add_commands(QWidget* menu_or_bar, const MainWindow& w, std::initializer_list<Item> list) {
    for (const Item& item : list) {
        // Tested first, because kLine is Command::Count, one past the last real command, and has
        // no entry in commands_.
        if (item.id == kLine) {
            // One of the two casts gives null, so just the matching call adds a separator; another
            // kind of widget gets none.
            if (auto* menu = qobject_cast<QMenu*>(menu_or_bar)) menu->addSeparator();
            if (auto* bar = qobject_cast<QToolBar*>(menu_or_bar)) bar->addSeparator();
        } else if (item.text) {
            // Another name for the same command: it runs the command and follows its state.
            QAction* command = w.command(item.id);
            // Belongs to the menu or bar it is shown in. It gets no shortcut: the same key on two
            // actions would be ambiguous and run neither.
            auto* a = new QAction(QString::fromUtf8(item.text), menu_or_bar);
            // Copied once here, since enabledChanged tells only of later changes.
            a->setEnabled(command->isEnabled());
            QObject::connect(command, &QAction::enabledChanged, a, &QAction::setEnabled);
            // The click is handed to the original action, so the command's slot runs once and
            // queued, as from any other place.
            QObject::connect(a, &QAction::triggered, command, &QAction::trigger);
            // Lets command_of recognise this action, which is not in commands_.
            a->setProperty(kCommandProperty, int(item.id));
            menu_or_bar->addAction(a);
        } else {
            menu_or_bar->addAction(w.command(item.id));
        }
    }
}

}  // namespace

void MainWindow::build_menus() {
    using C = Command;
    // Titled: a screen reader names a menu by its title when it opens.
    list_menu_ = new QMenu(QStringLiteral("帐目列表"), this);
    add_commands(list_menu_, *this, {C::Modify, C::Duplicate, C::Statistics, C::Delete});

    password_menu_ = new QMenu(QStringLiteral("帐本安全"), this);
    add_commands(password_menu_, *this,
                 {{C::ChangePassword, "更改密码"}, C::PasswordProtection, C::FilePassword});

    data_menu_ = new QMenu(QStringLiteral("数据备份"), this);
    add_commands(data_menu_, *this, {C::Backup, C::Restore, C::UploadBooks, C::DownloadBooks});

    more_menu_ = new QMenu(QStringLiteral("更多"), this);
    add_commands(more_menu_, *this,
                 {C::Contacts,
                  {C::CreditCard, "信用卡管理"},
                  kLine,
                  C::Colours,
                  C::Skins,
                  C::Sharing,
                  C::StartWithDesktop});

    // Also the tray icon's menu.
    main_menu_ = new QMenu(QStringLiteral("主菜单"), this);
    add_commands(main_menu_, *this,
                 {C::AddEntry, C::Categories, C::Pending, C::Gifts, C::CreditCard, kLine, C::Chart,
                  C::IncomeChart, C::ExpenseChart, C::MonthChart, C::QuarterChart, C::YearChart,
                  kLine, C::MainView, C::ChangePassword, kLine});
    contact_menu_ = main_menu_->addMenu(QStringLiteral("联系作者"));
    add_commands(contact_menu_, *this, {C::Chat1, C::Chat2, C::Chat3});
    add_commands(main_menu_, *this, {C::Upgrade, C::Feedback, kLine, C::Exit});
}

// A pop-up menu is not on the accessibility bus; a menu bar and its menus are, and their
// items can be activated there. It lists every command, sharing the drop-downs' menus.
void MainWindow::build_menu_bar() {
    using C = Command;
    QMenuBar* bar = menuBar();
    auto menu = [&](const QString& title, std::initializer_list<Item> list) {
        QMenu* m = bar->addMenu(title);
        add_commands(m, *this, list);
        return m;
    };
    menu(QStringLiteral("帐目"),
         {C::Overview,   C::AddEntry,    kLine,          C::Today,       C::Yesterday, C::ThisMonth,
          C::AllEntries, C::AllIncome,   C::AllExpenses, C::Find,        kLine,        C::Modify,
          C::Duplicate,  C::Statistics,  C::Delete,      C::Undo,        C::Redo,      kLine,
          C::PrintPage,  C::ExcelImport, C::BillImport,  C::ExcelExport, kLine,        C::MainView,
          C::SwitchBook, C::Exit});
    menu(QStringLiteral("管理"),
         {C::Categories, C::Pending, C::Gifts, C::GiftBalance, C::CreditCard, C::Recurring,
          C::Budget, C::Diary, C::Calculator, C::RecycleBin});
    menu(QStringLiteral("图表"),
         {C::Chart, C::IncomeChart, C::ExpenseChart, C::MonthChart, C::QuarterChart, C::YearChart});
    bar->addMenu(password_menu_);
    bar->addMenu(data_menu_);
    bar->addMenu(more_menu_);
    bar->addMenu(contact_menu_);
    menu(QStringLiteral("帮助"), {C::Help, C::About, kLine, C::Upgrade, C::Feedback});
}

void MainWindow::build_toolbars() {
    using C = Command;
    QToolBar* bar1 = addToolBar(QStringLiteral("工具栏"));
    bar1->setObjectName(QStringLiteral("toolbar1"));
    bar1->setMovable(false);
    bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button has no action of its own, so InstantPopup opens the menu at the press, without a
    // delay or a separate arrow.
    auto drop_down = [&](const QString& text, QMenu* menu) {
        auto* button = new QToolButton(bar1);
        button->setText(text);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        bar1->addWidget(button);
    };
    add_commands(bar1, *this, {C::Calculator, C::Diary, kLine});
    drop_down(QStringLiteral("帐本安全"), password_menu_);
    add_commands(bar1, *this, {kLine, C::ExcelImport, C::ExcelExport, kLine});
    drop_down(QStringLiteral("数据备份"), data_menu_);
    add_commands(bar1, *this, {kLine, C::Gifts});

    // Sixteen captioned pictures do not fit one row of the window: they wrap onto two.
    const std::initializer_list<Item> rows[2] = {
        {C::AddEntry, C::Today, C::Yesterday, C::ThisMonth, C::AllEntries, C::AllIncome,
         C::AllExpenses, C::Chart},
        {C::IncomeChart, C::ExpenseChart, C::MonthChart, C::QuarterChart, C::YearChart,
         C::PrintPage, C::Pending, C::Categories},
    };
    for (int i = 0; i < 2; ++i) {
        // A break before each bar starts a new row, so the two picture bars lie below the text bar
        // and below each other.
        addToolBarBreak();
        QToolBar* bar = addToolBar(i == 0 ? QStringLiteral("帐目") : QStringLiteral("图表与管理"));
        // Gives toolbar2_1 and toolbar2_2.
        bar->setObjectName(QStringLiteral("toolbar2_%1").arg(i + 1));
        bar->setMovable(false);
        bar->setIconSize(QSize(20, 20));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        add_commands(bar, *this, rows[i]);
    }
}

void MainWindow::build_list() {
    model_ = new LedgerTableModel(this);
    view_ = new LedgerTableView;
    view_->setModel(model_);
    view_->setColumnHidden(kColumnId, true);
    // The method sits before the note, which takes the room that is left.
    view_->horizontalHeader()->moveSection(kColumnMethod, kColumnNote);
    view_->horizontalHeader()->setMinimumSectionSize(40);
    ui::fit_columns(view_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (view_->indexAt(at).isValid() || view_->currentIndex().isValid())
            list_menu_->popup(view_->viewport()->mapToGlobal(at));
    });
    connect(view_, &QAbstractItemView::doubleClicked, command(Command::Modify), &QAction::trigger);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::sort_by_header);
    view_->viewport()->installEventFilter(this);

    // Enter modifies, Delete deletes: the list commands' keys, while the list has the focus.
    view_->addActions({command(Command::Modify), command(Command::Delete)});
}

void MainWindow::build_query_line() {
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 0);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);

    auto* view_days = ui::push_button(central, QStringLiteral("查看"), QStringLiteral("view_days"));
    connect(view_days, &QPushButton::clicked, this, &MainWindow::days_clicked);
    days_box_ = ui::combo_box(central, QStringLiteral("天内的帐目"), QStringLiteral("days"), true);
    days_box_->addItems({"1", "7", "30", "90", "180", "365"});
    days_box_->setCurrentIndex(0);
    days_box_->setMinimumContentsLength(4);
    connect(days_box_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::days_clicked);

    from_box_ = ui::date_edit(central, QStringLiteral("查看从"), QStringLiteral("from"),
                              QStringLiteral("yyyy-M-d"));
    to_box_ = ui::date_edit(central, QStringLiteral("到"), QStringLiteral("to"),
                            QStringLiteral("yyyy-M-d"));
    const QDate today = clock_today();
    from_box_->setDate(QDate(today.year(), today.month(), 1));
    to_box_->setDate(today);
    connect(from_box_, &QDateEdit::dateChanged, this, &MainWindow::date_boxes_changed);
    connect(to_box_, &QDateEdit::dateChanged, this, &MainWindow::date_boxes_changed);

    category_box_ = ui::combo_box(central, QStringLiteral("查询"), QStringLiteral("query"));
    category_box_->setMinimumContentsLength(6);
    connect(category_box_, &QComboBox::activated, this, &MainWindow::category_chosen);
    auto* more = ui::push_button(central, QStringLiteral("更多>"), QStringLiteral("more"));
    more->setMenu(more_menu_);

    line->addWidget(view_days);
    line->addWidget(days_box_);
    line->addWidget(ui::caption(QStringLiteral("天内的帐目"), days_box_));
    line->addSpacing(6);
    line->addWidget(ui::caption(QStringLiteral("查看从："), from_box_));
    line->addWidget(from_box_);
    line->addWidget(ui::caption(QStringLiteral("到"), to_box_));
    line->addWidget(to_box_);
    line->addWidget(new QLabel(QStringLiteral("的帐目")));
    line->addSpacing(6);
    line->addWidget(ui::caption(QStringLiteral("查询："), category_box_));
    line->addWidget(category_box_, 1);
    line->addWidget(more);
    column->addLayout(line);
    column->addWidget(view_, 1);

    // The ledger list and 概览, as two pages.
    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setDocumentMode(true);
    pages_->addTab(central, QStringLiteral("帐目"));
    overview_ = new OverviewPane;
    pages_->addTab(overview_, QStringLiteral("概览"));
    connect(pages_, &QTabWidget::currentChanged, this, [this](int) {
        if (pages_->currentWidget() == overview_) overview_->reload();
    });
    connect(overview_, &OverviewPane::ledger_requested, this, &MainWindow::show_ledger_page);
    setCentralWidget(pages_);
}

void MainWindow::build_status_bar() {
    // Each text in its own part, cut with "…" (whole on hover and to a screen reader) only
    // where a narrow window has no room for it.
    status_label_ = ui::elided_label(QStringLiteral("totals"));
    status_label_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* hot_key = new QLabel(QStringLiteral("按F6键随时记帐"));
    auto* skin = new QLabel(QStringLiteral("单击状态栏换肤"));
    statusBar()->addWidget(status_label_);
    catch_up_label_ = ui::elided_label(QStringLiteral("周期帐目"));
    catch_up_label_->hide();
    budget_label_ = ui::elided_label(QStringLiteral("本月预算"));
    budget_label_->hide();
    hint_label_ = hot_key;
    connection_label_ = ui::elided_label(QStringLiteral("服务器连接"));
    connection_label_->hide();
    statusBar()->addWidget(connection_label_);
    statusBar()->addWidget(catch_up_label_, 1);
    statusBar()->addWidget(budget_label_, 1);
    statusBar()->addWidget(hot_key, 1);
    statusBar()->addPermanentWidget(skin);
    statusBar()->setSizeGripEnabled(true);
    statusBar()->installEventFilter(this);
    for (QLabel* label : {status_label_, catch_up_label_, budget_label_, hot_key, skin})
        label->installEventFilter(this);
}

void MainWindow::build_tray() {
    tray_ = new QSystemTrayIcon(program_icon(), this);
    tray_->setToolTip(app_state().book_name + QStringLiteral("的小帐本"));
    tray_->setContextMenu(main_menu_);
    // Only a double click toggles the window; false leaves out the minimised state that the
    // command 主界面 sets.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) toggle_main_window(false);
    });
    // Without a system tray the icon object still exists, unseen, so tray_menu() keeps working.
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void MainWindow::place_window() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the size is worked out for an area of 1024 by 768.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QList<QRect> screens;
    // The available areas leave out panels and docks; those of all screens are passed on, since
    // the window may belong on another than the primary one.
    for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
    const QSize size = initial_window_size(available);
    resize(size);
    move(initial_window_position(size, available, screens));
    // From here on resizeEvent and moveEvent write the place. Earlier events are ignored, so the
    // default size given in the constructor is not stored by one.
    place_known_ = true;
}

// ---------------------------------------------------------------- the other windows

void MainWindow::open_entry_form(EntryRequest request) {
    // The form lives on the stack while exec() runs an event loop of its own. entry_form_ is how
    // add_entry finds it when F6 arrives during that time.
    EntryFormWindow form(request, this);
    entry_form_ = &form;
    form.exec();
}

// The window is a temporary: exec() returns when it is closed, and it is destroyed at the end of
// the statement. The other one-line commands of this form work the same way.
void MainWindow::open_category_window() { CategoryWindow(this).exec(); }

void MainWindow::open_change_password_window() { ChangePasswordWindow(this).exec(); }

void MainWindow::open_security_question_window() { SecurityQuestionWindow(this).exec(); }

void MainWindow::open_file_password_window() { DataFilePasswordWindow(this).exec(); }

// ---------------------------------------------------------------- commands

void MainWindow::refresh_list() {
    setWindowTitle(main_window_title());
    saved_status_text_.clear();
    if (!model_->refresh(store_, clock_today())) return;
    show_list_state();
    // 概览 follows every change the list does while it is the page shown.
    if (pages_->currentWidget() == overview_) overview_->reload();
}

// The boxes above the list say which rows it holds.
void MainWindow::show_list_state() {
    const LedgerList& list = model_->list();
    {
        QSignalBlocker block(category_box_);
        category_box_->clear();
        category_box_->addItems(list.query_items());
        category_box_->setCurrentIndex(
            list.query_category().isEmpty() ? -1 : category_box_->findText(list.query_category()));
    }
    for (auto [box, day] :
         {std::pair{from_box_, list.period().from}, {to_box_, list.period().to}}) {
        QSignalBlocker block(box);
        box->setDate(day);
    }
    set_status(list.totals_text());
    show_budget_use();
}

QString MainWindow::status_text() const { return status_label_->text(); }

QString MainWindow::connection_status() const { return connection_label_->text(); }

void MainWindow::show_connection_state(const QString& text) {
    ui::set_live_text(connection_label_, text);
    connection_label_->show();
}

void MainWindow::show_changes_of_others(const std::vector<SeenChange>& changes, bool missed) {
    refresh_live_lists(changes, missed);
    const LiveRefresh what = missed ? live_refresh_everything() : live_refresh_for(changes);
    if (what.entries) {
        refresh_in_place();  // the overview too, when shown
        return;
    }
    // The list's own rows did not change: they are not read again.
    if (what.categories) refresh_category_box();
    if (what.budgets) show_budget_use();
    if (what.shown && pages_->currentWidget() == overview_) overview_->reload();
}

void MainWindow::refresh_category_box() {
    QStringList items;
    if (!store_.connect() || !category_query_items(store_, items)) return;  // the next refresh
    const QString chosen =
        category_box_->currentIndex() < 0 ? QString() : category_box_->currentText();
    QSignalBlocker block(category_box_);
    category_box_->clear();
    category_box_->addItems(items);
    category_box_->setCurrentIndex(chosen.isEmpty() ? -1 : category_box_->findText(chosen));
}

void MainWindow::refresh_in_place() {
    const LedgerList& list = model_->list();
    std::vector<qint64> selected;
    for (int row : view_->selected_list_rows()) selected.push_back(list.id(row));
    const QModelIndex current = view_->currentIndex();
    const qint64 current_id = current.isValid() ? list.id(current.row()) : 0;
    const int current_column = current.isValid() ? current.column() : kColumnDate;
    const int scrolled = view_->verticalScrollBar()->value();
    refresh_list();
    if (!selected.empty() || current_id != 0) {
        std::unordered_map<qint64, int> row_of;
        row_of.reserve(size_t(list.row_count()));
        for (int r = 0; r < list.row_count(); ++r) row_of.emplace(list.id(r), r);
        QItemSelection selection;
        const int last = model_->columnCount() - 1;
        for (qint64 id : selected)
            if (auto it = row_of.find(id); it != row_of.end())
                selection.select(model_->index(it->second, 0), model_->index(it->second, last));
        if (auto it = row_of.find(current_id); it != row_of.end())
            view_->selectionModel()->setCurrentIndex(model_->index(it->second, current_column),
                                                     QItemSelectionModel::NoUpdate);
        view_->selectionModel()->select(selection, QItemSelectionModel::Select);
    }
    view_->doItemsLayout();  // the scroll range of the new rows, before the place is put back
    view_->verticalScrollBar()->setValue(scrolled);
}

void MainWindow::set_status(const QString& text) { ui::set_live_text(status_label_, text); }

void MainWindow::add_entry() {
    // The key can come in while a form is open, for adding or for modifying; that form is then
    // brought to the front and no second one is opened.
    if (entry_form_) {
        entry_form_->show();
        entry_form_->raise();
        entry_form_->activateWindow();
        return;
    }
    open_entry_form(EntryRequest::add());
    // The list is refreshed whether the form was saved or cancelled.
    refresh_ledger_list();
}

void MainWindow::modify_current_entry() {
    const QModelIndex current = view_->currentIndex();
    // Without a current row the id is 0; it still goes to modify_entry, which decides whether the
    // form opens.
    const qint64 id = current.isValid() ? model_->list().id(current.row()) : 0;
    if (!modify_entry(store_, id)) return;
    open_entry_form(EntryRequest::modify(id));
    refresh_ledger_list();
}

void MainWindow::duplicate_current_entry() {
    const QModelIndex current = view_->currentIndex();
    const qint64 id = current.isValid() ? model_->list().id(current.row()) : 0;
    const DuplicateOutcome done = duplicate_entry(store_, id);
    if (!done.result) return;  // told
    refresh_ledger_list();
    show_step_status(done.status);
}

void MainWindow::delete_selected_entries() {
    // Ids are collected first, because row numbers hold only until the list is read again.
    std::vector<qint64> ids;
    for (int row : view_->selected_list_rows()) ids.push_back(model_->list().id(row));
    // Anything but a cancelled deletion refreshes, so the list also shows the true state after one
    // that went wrong.
    if (delete_entries(store_, ids) != DeleteOutcome::Cancelled) refresh_ledger_list();
}

void MainWindow::show_selection_totals() {
    // Keeps the text now in the status bar, so that a left click in the list can bring it back
    // through eventFilter. When selection_totals gives no text, the same text is set again.
    saved_status_text_ = status_label_->text();
    const auto text = selection_totals(model_->list(), view_->selected_list_rows());
    set_status(text ? *text : saved_status_text_);
}

// Shows a hidden window and hides a shown one. A window the desktop has minimised does not count
// as hidden, so the first call hides it and the next brings it back. showNormal also clears the
// minimised state set in the other branch.
void MainWindow::toggle_main_window(bool minimise) {
    if (isHidden()) {
        showNormal();
        raise();
        activateWindow();
    } else {
        hide();
        if (minimise) setWindowState(windowState() | Qt::WindowMinimized);
    }
}

// Changes only the mode; the sort and the date condition in the shared state stay as they are.
void MainWindow::show_mode(ListMode mode) {
    app_state().list_mode = mode;
    refresh_ledger_list();
}

void MainWindow::show_today() { show_mode(kModeToday); }
void MainWindow::show_yesterday() { show_mode(kModeYesterday); }
void MainWindow::show_this_month() { show_mode(kModeThisMonth); }
void MainWindow::show_all_income() { show_mode(kModeIncome); }
void MainWindow::show_all_expenses() { show_mode(kModeExpense); }

void MainWindow::show_all_entries() {
    // Unlike the other list commands this one also empties the date condition, before the refresh
    // reads the list again.
    app_state().date_condition = {};
    show_mode(kModeAll);
}

void MainWindow::hide_main_window() { toggle_main_window(true); }

void MainWindow::sort_by_header(int column) {
    // The click is recorded in the shared state instead of sorting the view, so the order is
    // applied again whenever the list is reread.
    app_state().ledger_sort.click(column);
    refresh_ledger_list();
}

void MainWindow::date_boxes_changed() {
    // Both dates are passed at each change of either box, so setting a new start and a new end
    // refreshes twice.
    set_date_range(from_box_->date(), to_box_->date());
    refresh_ledger_list();
}

void MainWindow::days_clicked() {
    if (set_days_condition(days_box_->currentText(), clock_today())) refresh_ledger_list();
}

void MainWindow::category_chosen(int index) {
    if (index < 0) return;
    saved_status_text_.clear();
    if (model_->show_category(store_, category_box_->itemText(index), clock_today()))
        show_list_state();
}

void MainWindow::start_calculator_clicked() {
    (void)start_calculator();  // a failure was shown
}

void MainWindow::show_main_menu(const QPoint& global) { main_menu_->popup(global); }

void MainWindow::reminder_tick() {
    // Stopped while the message is up, so a slow answer never stacks message boxes.
    reminder_timer_->stop();
    if (clock_today() != caught_up_on_) catch_up_recurring_entries();
    const DuePending due = due_pending_count(store_, clock_today());
    if (!due.result) {
        // A look in the background while the server is away is no message every two seconds:
        // the status bar says the connection is lost, and the next look after it is back counts.
        if (watcher_) watcher_->check();
        if (!watcher_ || !watcher_->lost()) show_store_failure(due.result);
    } else if (due.count > 0) {
        reminder_timer_->setInterval(kReminderLaterPeriod);
        play_reminder_sound();
        messenger().show(pending_reminder_text(due.count), kReminderTitle);
    }
    reminder_timer_->start();
}

void MainWindow::play_reminder_sound() {
    // Without an audio device the effect simply stays silent.
    if (!sound_) {
        sound_file_ =
            new QTemporaryFile(QDir::tempPath() + QStringLiteral("/tallowick-XXXXXX.wav"), this);
        if (!sound_file_->open()) return;
        sound_file_->write(reminder_sound_wav());
        sound_file_->flush();
        sound_ = reminder_player(sound_file_->fileName(), this);
    }
    if (sound_) QMetaObject::invokeMethod(sound_, "play");
}

// ---------------------------------------------------------------- events

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (place_known_) write_window_size(size());
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // pos() counts the window frame in, as move() in place_window does, so the stored point fits
    // when it is used again.
    if (place_known_) write_window_position(pos());
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    // Right clicks on the list do not come here, because its custom context menu policy handles
    // them with a menu of its own.
    show_main_menu(event->globalPos());
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == view_->viewport()) {
            if (mouse->button() == Qt::LeftButton && !saved_status_text_.isEmpty())
                set_status(saved_status_text_);
            return false;
        }
        if (mouse->button() == Qt::LeftButton) {  // the status bar or one of its parts
            (void)next_skin();                    // a failure was told; the skin shows either way
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            open_link(Link::ProductPage);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- other subsystems' windows

void MainWindow::open_pending_window() {
    PendingWindow pending(this);
    pending.exec();
    // The list is reread whenever the window closes, whether or not anything was changed in it.
    refresh_list();
}

void MainWindow::open_gift_window() {
    GiftWindow gifts(this);
    gifts.exec();
}

void MainWindow::open_gift_balance_window() {
    GiftBalanceWindow balance(this);
    balance.exec();
}

void MainWindow::open_payment_window() {
    PaymentAccountWindow accounts(this);
    accounts.exec();
    refresh_list();
}

void MainWindow::open_recycle_bin() {
    RecycleBinWindow bin(this);
    bin.exec();
    refresh_list();
}

// A step that no longer applies is told in the status bar; other failures were shown.
void MainWindow::undo_entry() { show_step_status(undo_entry_change().status); }

void MainWindow::redo_entry() { show_step_status(redo_entry_change().status); }

// Shown like the selection totals: a click in the list brings the totals line back.
void MainWindow::show_step_status(const QString& text) {
    if (text.isEmpty()) return;
    if (saved_status_text_.isEmpty()) saved_status_text_ = status_label_->text();
    set_status(text);
}

void MainWindow::open_recurring_window() {
    RecurringWindow recurring(this, clock_today());
    recurring.exec();
    refresh_list();
}

// At login and on the first tick of a new day. A failure was told; it is tried again the next
// day, not at every tick (what was booked before it stays booked).
void MainWindow::catch_up_recurring_entries() {
    CatchUp done;
    caught_up_on_ = clock_today();
    (void)catch_up_recurring(caught_up_on_, done);  // a failure was shown
    show_catch_up(done);
}

void MainWindow::show_catch_up(const CatchUp& done) {
    const QString note = catch_up_text(done);
    if (note.isEmpty()) return;
    ui::set_live_text(catch_up_label_, note);
    catch_up_label_->show();
    show_status_hint();
}

void MainWindow::open_budget_window() {
    BudgetWindow budgets(this, clock_today());
    budgets.exec();
    show_budget_use();
}

// The status bar cannot tell a failed read every time the list refreshes: it then says nothing.
void MainWindow::show_budget_use() {
    QString text;
    (void)budget_status_text(store_, app_state().book_name, clock_today(), text);
    ui::set_live_text(budget_label_, text);
    budget_label_->setVisible(!text.isEmpty());
    show_status_hint();
}

// The key's hint gives its room to the notes while one shows.
void MainWindow::show_status_hint() {
    hint_label_->setVisible(budget_label_->isHidden() && catch_up_label_->isHidden());
}

QString MainWindow::budget_status() const { return budget_label_->text(); }

QString MainWindow::catch_up_note() const { return catch_up_label_->text(); }

void MainWindow::open_contacts_window() {
    ContactWindow contacts(this);
    contacts.exec();
}

void MainWindow::open_diary_window() {
    DiaryWindow diary(this);
    diary.exec();
}

void MainWindow::open_overview() {
    if (pages_->currentWidget() == overview_)
        overview_->reload();
    else
        pages_->setCurrentWidget(overview_);  // which reloads it
    if (overview_->items().size()) overview_->item_button(0)->setFocus();
}

// A figure of 概览 set the list's state: the list shows its entries.
void MainWindow::show_ledger_page() {
    pages_->setCurrentIndex(0);
    refresh_list();
    view_->setFocus();
}

void MainWindow::open_search_window() {
    SearchWindow search(
        this, clock_today(), [this](const SearchHit& hit) { open_search_hit(hit); },
        &model_->list());
    search.exec();
}

// A row 查找 found: its window, with the row selected (a diary page opens as a page, an entry
// in the entry form).
void MainWindow::open_search_hit(const SearchHit& hit) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = this;
    if (hit.where == kLedgerSearchPlace) {
        // The main list holds it: the row is shown there and opens in the entry form.
        const LedgerList& list = model_->list();
        for (int row = 0; row < list.row_count(); ++row)
            if (list.id(row) == hit.id) view_->selectRow(row);
        if (!modify_entry(store_, hit.id)) return;
        EntryFormWindow form(EntryRequest::modify(hit.id), parent);
        form.exec();
        refresh_ledger_list();
    } else if (hit.where == kGiftSearchPlace) {
        GiftWindow gifts(parent);
        gifts.select_id(hit.id);
        gifts.exec();
    } else if (hit.where == kContactSearchPlace) {
        ContactWindow contacts(parent);
        contacts.select_id(hit.id);
        contacts.exec();
    } else if (hit.where == kDiarySearchPlace) {
        DiaryPage page;
        page.mode = DiaryPageMode::View;
        page.id = hit.id;
        DiaryPageWindow window(page, parent);
        window.exec();
    }
}

void MainWindow::open_pie_chart() { PieChartWindow(this).exec(); }
void MainWindow::open_income_chart() { CategoryChartWindow(kIncome, this).exec(); }
void MainWindow::open_expense_chart() { CategoryChartWindow(kExpense, this).exec(); }
void MainWindow::open_month_chart() { ComparisonChartWindow(PeriodKind::Month, this).exec(); }
void MainWindow::open_quarter_chart() { ComparisonChartWindow(PeriodKind::Quarter, this).exec(); }
void MainWindow::open_year_chart() { ComparisonChartWindow(PeriodKind::Year, this).exec(); }

void MainWindow::print_page() {
    std::vector<int> widths;
    for (int c = 0; c < kLedgerColumnCount; ++c)
        widths.push_back(view_->isColumnHidden(c) ? 0 : view_->columnWidth(c));
    PrintTable table;
    if (ledger_print_table(model_->list(), table, widths, view_->font().pointSizeF()))
        print_list(this, table);
}

void MainWindow::export_workbook_rows() {
    SheetRows rows;
    if (ledger_export_rows(model_->list(), rows))
        export_workbook(this, rows, QStringLiteral("导出为EXCEL文档"), ledger_export_kinds());
}

void MainWindow::import_workbook_rows() {
    // A ledger import refreshes the list itself; a failure was told, a cancel needs nothing.
    (void)import_workbook(this, ledger_workbook(), QStringLiteral("导入EXCEL文档"));
}

void MainWindow::open_bill_import_window() { show_bill_import_window(this); }

void MainWindow::back_up_data() { backup_command(this); }
void MainWindow::restore_data() { restore_command(this); }
void MainWindow::upload_books_to_server() { upload_command(this); }
void MainWindow::download_books_to_file() { download_command(this); }
void MainWindow::show_colour_settings() { open_colour_window(this); }
void MainWindow::show_skin_settings() { open_skin_window(this); }
void MainWindow::show_sharing_settings() { open_sharing_window(this); }

void MainWindow::toggle_start_with_desktop() {
    QAction* item = command(Command::StartWithDesktop);
    // The click flipped the mark already; it follows the outcome (a failure was shown).
    bool checked = !item->isChecked();
    (void)toggle_autostart(checked, QCoreApplication::applicationFilePath());  // told
    item->setChecked(checked);
}

void MainWindow::open_first_contact() { open_link(Link::FirstContact); }
void MainWindow::open_second_contact() { open_link(Link::SecondContact); }
void MainWindow::open_third_contact() { open_link(Link::ThirdContact); }
void MainWindow::open_upgrade_page() { open_link(Link::Upgrade); }
void MainWindow::open_feedback_page() { open_link(Link::Feedback); }

void MainWindow::open_help_page() { HelpWindow(kHelpTitle, help_page(), this).exec(); }
void MainWindow::open_about_page() { HelpWindow(kAboutTitle, about_page(), this).exec(); }

// As closing the window does (the automatic backup runs), then the program ends even when
// the window was hidden to the tray.
void MainWindow::exit_program() {
    // close() gives false when the closing is refused, and the program then goes on.
    if (close()) QCoreApplication::quit();
}

QMenu* MainWindow::tray_menu() const { return tray_->contextMenu(); }

// Finds the command behind an action of a menu or toolbar. Shared actions are found by address,
// and their index is the Command; forwarding copies carry it in a property. Others, such as
// separators and the titles of submenus, give nullopt. The action must not be null, since its
// property is read when the search finds no match.
std::optional<Command> MainWindow::command_of(const QAction* action) const {
    for (size_t i = 0; i < commands_.size(); ++i)
        if (commands_[i] == action) return Command(i);
    const QVariant named = action->property(kCommandProperty);
    if (named.isValid()) return Command(named.toInt());
    return std::nullopt;
}

// Back to the login window without quitting: the other windows of this session close, the
// closing backup runs, and the session (its book, lists and undo history) is cleared before
// the login window's start-up.
void MainWindow::switch_book() {
    // A dialog of this window is still running: it must end first.
    if (QApplication::activeModalWidget()) return;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible() && !qobject_cast<QMenu*>(window)) window->close();
    automatic_backup_on_close();
    session_ended_ = true;
    reminder_timer_->stop();
    end_session();
    hide();  // out of the way before the login window is placed
    emit book_switch_requested();
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!session_ended_) automatic_backup_on_close();
    QMainWindow::closeEvent(event);
}

}  // namespace tw
