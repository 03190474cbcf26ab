/*
 * Builds the program's main window and turns its menus, buttons, boxes, keys and timer into calls
 * on the ledger. Most list commands change the shared app_state() or the store and then call
 * refresh_ledger_list, which comes back to refresh_list through the callback set in the
 * constructor; that reloads the model, the category box and the status text. Choosing a category
 * is the exception and goes straight to the model. The constructor's order matters, since later
 * build steps use menus and widgets made by earlier ones. Window size and position are saved from
 * the resize and move events once the starting place is set.
 */
#include "ledger/main_window.h"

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
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSoundEffect>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "books/app_state.h"
#include "books/change_password_window.h"
#include "books/security_question_window.h"
#include "ledger/calculator.h"
#include "ledger/category_window.h"
#include "ledger/entry_form_window.h"
#include "ledger/ledger_actions.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_refresh.h"
#include "ledger/ledger_table_view.h"
#include "ledger/reminder_sound.h"
#include "ledger/window_place.h"
#include "store/messenger.h"
#include "ui/global_hot_key_view.h"

namespace tw {
namespace {

// Toolbar pictures drawn in code: a coloured tile with one character or a small chart.
QIcon tile_icon(const QColor& colour, const QString& glyph, int chart = 0) {
    // The pixmap starts transparent so that the corners outside the rounded tile stay clear. A
    // chart number of 1 or 2 replaces the character, and the glyph is then ignored.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(130));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    if (chart == 1) {  // pie
        // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // the slice starts at the top (90) and sweeps 250 degrees, leaving a gap of 110.
        p.drawPie(QRectF(6, 6, 20, 20), 90 * 16, 250 * 16);
    } else if (chart == 2) {  // bars
        const int heights[] = {8, 16, 12, 20};
        // The bars stand on y = 26 and are 4 wide with a step of 5.5: the last one starts at x =
        // 22.5 and, being 20 high, reaches up to y = 6.
        for (int i = 0; i < 4; ++i) p.drawRect(QRectF(6 + i * 5.5, 26 - heights[i], 4, heights[i]));
    } else {
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    }
    return QIcon(pm);
}

QIcon program_icon() { return tile_icon(QColor(0xC0, 0x39, 0x2B), QStringLiteral("帐")); }

// Links a caption to its input box and gives the box the same text as its accessible name, since a
// box has no text of its own for a screen reader. The label has no parent yet; the layout it is
// added to supplies one.
QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    if (buddy) {
        label->setBuddy(buddy);
        buddy->setAccessibleName(text);
    }
    return label;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowIcon(program_icon());
    resize(kMainWidth, kMainHeight);
    // Menus come first because the toolbars, the "更多>" button and the tray icon attach to them.
    // The list must exist before the query line, which puts view_ into the central layout.
    build_menus();
    build_toolbars();
    build_list();
    build_query_line();
    build_status_bar();

    // The reminder looks first after 2 seconds.
    reminder_timer_ = new QTimer(this);
    reminder_timer_->setInterval(kReminderFirstPeriod);
    connect(reminder_timer_, &QTimer::timeout, this, &MainWindow::reminder_tick);

    build_tray();

    // F6 anywhere on the desktop: a new entry. Where no desktop-wide grab can be had, F6
    // works inside the program.
    auto* hot_key = new GlobalHotKey(Qt::Key_F6, this);
    if (hot_key->registered()) {
        connect(hot_key, &GlobalHotKey::activated, this, &MainWindow::add_entry);
    } else {
        auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
        // The default context would answer only while this window is active; this one covers the
        // program's other windows too.
        f6->setContext(Qt::ApplicationShortcut);
        connect(f6, &QShortcut::activated, this, &MainWindow::add_entry);
    }
    auto* menu_key = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menu_key, &QShortcut::activated, this,
            [this] { show_main_menu(mapToGlobal(QPoint(20, 20))); });

    // The mode has to be set before the first refresh_list below, so that the window opens on this
    // month's entries.
    app_state().list_mode = kModeThisMonth;
    place_window();

    // The store is prepared before anything is read from it. The callback is set next, so that
    // refresh_ledger_list reaches this window, and the reminder starts last, when the list has
    // been filled.
    prepare_ledger_store();
    set_ledger_refresh([this] { refresh_list(); });
    refresh_list();
    reminder_timer_->start();
}

// The callback holds this window's pointer, so it is taken back before the members go; a later
// refresh would otherwise call into a destroyed window.
MainWindow::~MainWindow() { set_ledger_refresh(nullptr); }

// The window owns the action, which may therefore sit in a menu or toolbar without belonging to
// it. Connecting it is left to the caller.
QAction* MainWindow::action(const QString& text, bool enabled) {
    auto* a = new QAction(text, this);
    a->setEnabled(enabled);
    return a;
}

// Fills the five pop-up menus. main_menu_ is shared by the tray icon, F10 and a right click on the
// window, so a change to it shows in all three places.
void MainWindow::build_menus() {
    // Commands whose windows come with later parts of the program are shown disabled.
    QAction* modify = action(QStringLiteral("修改"));
    QAction* totals = action(QStringLiteral("统计"));
    QAction* remove = action(QStringLiteral("删除"));
    connect(modify, &QAction::triggered, this, &MainWindow::modify_current_entry);
    connect(totals, &QAction::triggered, this, &MainWindow::show_selection_totals);
    connect(remove, &QAction::triggered, this, &MainWindow::delete_selected_entries);
    list_menu_ = new QMenu(this);
    list_menu_->addActions({modify, totals, remove});

    password_menu_ = new QMenu(this);
    QAction* change_password = password_menu_->addAction(QStringLiteral("更改密码"));
    QAction* protect = password_menu_->addAction(QStringLiteral("密码保护"));
    connect(change_password, &QAction::triggered, this, [this] { open_change_password_window(); });
    connect(protect, &QAction::triggered, this, [this] { open_security_question_window(); });

    data_menu_ = new QMenu(this);
    data_menu_->addAction(action(QStringLiteral("数据备份"), false));
    data_menu_->addAction(action(QStringLiteral("还原数据"), false));

    more_menu_ = new QMenu(this);
    more_menu_->addAction(action(QStringLiteral("通讯录"), false));
    more_menu_->addAction(action(QStringLiteral("信用卡管理"), false));
    more_menu_->addSeparator();
    for (const char* text : {"收支颜色设置", "皮肤设置", "共享设置", "开机自启动"})
        more_menu_->addAction(action(QString::fromUtf8(text), false));

    main_menu_ = new QMenu(this);
    QAction* add = main_menu_->addAction(QStringLiteral("添加收支"));
    connect(add, &QAction::triggered, this, &MainWindow::add_entry);
    QAction* categories = main_menu_->addAction(QStringLiteral("分类管理"));
    connect(categories, &QAction::triggered, this, [this] { open_category_window(); });
    for (const char* text : {"预结算管理", "礼尚往来", "信用卡"})
        main_menu_->addAction(action(QString::fromUtf8(text), false));
    main_menu_->addSeparator();
    for (const char* text : {"收支图表", "收入项目图表", "支出项目图表", "月收支对比图",
                             "季度收支对比图", "年度收支对比图"})
        main_menu_->addAction(action(QString::fromUtf8(text), false));
    main_menu_->addSeparator();
    QAction* main_view = main_menu_->addAction(QStringLiteral("主界面"));
    connect(main_view, &QAction::triggered, this, [this] { toggle_main_window(true); });
    QAction* password = main_menu_->addAction(QStringLiteral("修改密码"));
    connect(password, &QAction::triggered, this, [this] { open_change_password_window(); });
    main_menu_->addSeparator();
    QMenu* contact = main_menu_->addMenu(QStringLiteral("联系作者"));
    for (const char* text : {"一号Q聊", "二号Q聊", "三号Q聊"})
        contact->addAction(action(QString::fromUtf8(text), false));
    main_menu_->addAction(action(QStringLiteral("软件升级"), false));
    main_menu_->addAction(action(QStringLiteral("问题反馈"), false));
}

void MainWindow::build_toolbars() {
    QToolBar* bar1 = addToolBar(QStringLiteral("工具栏"));
    bar1->setObjectName(QStringLiteral("toolbar1"));
    bar1->setMovable(false);
    bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* calc = bar1->addAction(QStringLiteral("计算器"));
    connect(calc, &QAction::triggered, this, &MainWindow::start_calculator_clicked);
    bar1->addAction(action(QStringLiteral("日记本"), false));
    bar1->addSeparator();
    // InstantPopup opens the menu on a press, as these buttons have no action of their own.
    auto drop_down = [&](const QString& text, QMenu* menu) {
        auto* button = new QToolButton(bar1);
        button->setText(text);
        button->setAccessibleName(text);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        bar1->addWidget(button);
        return button;
    };
    drop_down(QStringLiteral("帐本安全"), password_menu_);
    bar1->addSeparator();
    bar1->addAction(action(QStringLiteral("EXCEL导入"), false));
    bar1->addAction(action(QStringLiteral("EXCEL导出"), false));
    bar1->addSeparator();
    drop_down(QStringLiteral("数据备份"), data_menu_);
    bar1->addSeparator();
    bar1->addAction(action(QStringLiteral("礼尚往来"), false));

    // Sixteen captioned pictures do not fit one row of the window: they wrap onto two.
    QToolBar* rows[2];
    for (int i = 0; i < 2; ++i) {
        // Without the break Qt would put the new bar beside the previous one if there is room.
        addToolBarBreak();
        rows[i] = addToolBar(i == 0 ? QStringLiteral("帐目") : QStringLiteral("图表与管理"));
        rows[i]->setObjectName(QStringLiteral("toolbar2_%1").arg(i + 1));
        rows[i]->setMovable(false);
        rows[i]->setIconSize(QSize(20, 20));
        rows[i]->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    struct Button {
        const char* text;
        QColor colour;
        const char* glyph;
        int chart;
        bool enabled;
    };
    const QColor green(0x27, 0xAE, 0x60), blue(0x29, 0x80, 0xB9), orange(0xE6, 0x7E, 0x22),
        purple(0x8E, 0x44, 0xAD), grey(0x7F, 0x8C, 0x8D), red(0xC0, 0x39, 0x2B);
    // The order is fixed: the connections below pick actions by their index here (0 to 6 and 15),
    // and the first eight entries form the upper row. Inserting or moving an entry means adjusting
    // those indexes.
    const Button buttons[] = {
        {"添加收支", green, "+", 0, true},          {"今天帐目", blue, "今", 0, true},
        {"昨天帐目", blue, "昨", 0, true},          {"本月帐目", blue, "月", 0, true},
        {"所有帐目", blue, "全", 0, true},          {"所有收入", red, "收", 0, true},
        {"所有支出", green, "支", 0, true},         {"收支图表", orange, "", 1, false},
        {"收入项目图表", orange, "", 2, false},     {"支出项目图表", orange, "", 2, false},
        {"月收支对比图", purple, "月", 0, false},   {"季度收支对比图", purple, "季", 0, false},
        {"年度收支对比图", purple, "年", 0, false}, {"打印本页", grey, "印", 0, false},
        {"预结算管理", grey, "预", 0, false},       {"分类管理", green, "类", 0, true},
    };
    QList<QAction*> actions;
    for (const Button& b : buttons) {
        // The size of the list is the index of the button being made, so entries 0 to 7 go to the
        // first row and 8 to 15 to the second.
        QAction* a = rows[actions.size() < 8 ? 0 : 1]->addAction(
            tile_icon(b.colour, QString::fromUtf8(b.glyph), b.chart), QString::fromUtf8(b.text));
        a->setEnabled(b.enabled);
        actions << a;
    }
    connect(actions[0], &QAction::triggered, this, &MainWindow::add_entry);
    connect(actions[1], &QAction::triggered, this, [this] { show_mode(kModeToday); });
    connect(actions[2], &QAction::triggered, this, [this] { show_mode(kModeYesterday); });
    connect(actions[3], &QAction::triggered, this, [this] { show_mode(kModeThisMonth); });
    connect(actions[4], &QAction::triggered, this, &MainWindow::show_all_entries);
    connect(actions[5], &QAction::triggered, this, [this] { show_mode(kModeIncome); });
    connect(actions[6], &QAction::triggered, this, [this] { show_mode(kModeExpense); });
    connect(actions[15], &QAction::triggered, this, [this] { open_category_window(); });
}

// Creates model and view and wires the mouse and keyboard commands of the list. The view gets its
// parent later, when build_query_line adds it to the central layout.
void MainWindow::build_list() {
    model_ = new LedgerTableModel(this);
    view_ = new LedgerTableView;
    view_->setModel(model_);
    // The id column stays in the model and is merely not drawn.
    view_->setColumnHidden(kColumnId, true);
    // 130 pixels held the date in the old font; wider fonts get what the longest date needs.
    const int date_width =
        view_->fontMetrics().horizontalAdvance(QStringLiteral("2000年12月30日 周三")) + 16;
    // Indexed by column number. The loop starts at 1, past the first entry, and stops before the
    // note column, which stretches over the remaining width instead.
    const int widths[] = {0, std::max(130, date_width), 70, 80, 80, 370};
    for (int c = 1; c < kColumnNote; ++c) view_->setColumnWidth(c, widths[c]);
    view_->horizontalHeader()->setMinimumSectionSize(40);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position is in viewport coordinates, so it is mapped from the viewport and not from the
    // view. A click on the empty area still opens the menu if some cell is current, because 修改
    // works on the current row.
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (view_->indexAt(at).isValid() || view_->currentIndex().isValid())
            list_menu_->popup(view_->viewport()->mapToGlobal(at));
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, &MainWindow::modify_current_entry);
    connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &MainWindow::sort_by_header);
    // Mouse presses in a Qt item view arrive at its viewport, so the filter has to be installed
    // there to see them.
    view_->viewport()->installEventFilter(this);

    auto* modify_key = new QShortcut(QKeySequence(Qt::Key_Return), view_);
    // Return and Delete act on entries only while the list itself has the focus. In the days box
    // Return must run days_clicked, and Delete must edit the text.
    modify_key->setContext(Qt::WidgetShortcut);
    connect(modify_key, &QShortcut::activated, this, &MainWindow::modify_current_entry);
    auto* delete_key = new QShortcut(QKeySequence::Delete, view_);
    delete_key->setContext(Qt::WidgetShortcut);
    connect(delete_key, &QShortcut::activated, this, &MainWindow::delete_selected_entries);
}

void MainWindow::build_query_line() {
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 0);
    column->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);

    auto* view_days = new QPushButton(QStringLiteral("查看"));
    view_days->setAccessibleName(QStringLiteral("查看"));
    connect(view_days, &QPushButton::clicked, this, &MainWindow::days_clicked);
    // The box is editable, so days_clicked may receive any typed text and not just one of these
    // numbers.
    days_box_ = new QComboBox;
    days_box_->setEditable(true);
    days_box_->addItems({"1", "7", "30", "90", "180", "365"});
    days_box_->setCurrentIndex(0);
    days_box_->setMinimumContentsLength(4);
    connect(days_box_->lineEdit(), &QLineEdit::returnPressed, this, &MainWindow::days_clicked);

    from_box_ = new QDateEdit;
    to_box_ = new QDateEdit;
    const QDate today = QDate::currentDate();
    for (QDateEdit* box : {from_box_, to_box_}) {
        box->setCalendarPopup(true);
        box->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    }
    // The dates are set before the signals are connected; otherwise each setDate could run
    // date_boxes_changed and replace the starting mode with a date range. On 17 May the boxes show
    // 1 May and 17 May.
    from_box_->setDate(QDate(today.year(), today.month(), 1));
    to_box_->setDate(today);
    connect(from_box_, &QDateEdit::dateChanged, this, &MainWindow::date_boxes_changed);
    connect(to_box_, &QDateEdit::dateChanged, this, &MainWindow::date_boxes_changed);

    category_box_ = new QComboBox;
    category_box_->setMinimumContentsLength(6);
    // The activated signal comes from the user's choice and not from code, so refilling the box
    // does not select a category.
    connect(category_box_, &QComboBox::activated, this, &MainWindow::category_chosen);
    auto* more = new QPushButton(QStringLiteral("更多>"));
    more->setAccessibleName(QStringLiteral("更多>"));
    more->setMenu(more_menu_);

    line->addWidget(view_days);
    line->addWidget(days_box_);
    line->addWidget(caption(QStringLiteral("天内的帐目"), days_box_));
    line->addSpacing(6);
    line->addWidget(caption(QStringLiteral("查看从："), from_box_));
    line->addWidget(from_box_);
    line->addWidget(caption(QStringLiteral("到"), to_box_));
    line->addWidget(to_box_);
    line->addWidget(new QLabel(QStringLiteral("的帐目")));
    line->addSpacing(6);
    line->addWidget(caption(QStringLiteral("查询："), category_box_));
    line->addWidget(category_box_, 1);
    line->addWidget(more);
    column->addLayout(line);
    column->addWidget(view_, 1);
    // The window takes over the central widget, and with it the boxes, buttons and list placed in
    // its layouts.
    setCentralWidget(central);
}

void MainWindow::build_status_bar() {
    status_label_ = new QLabel;
    status_label_->setFixedWidth(500);
    status_label_->setAccessibleName(QStringLiteral("收支统计"));
    auto* hot_key = new QLabel(QStringLiteral("按F6键随时记帐"));
    auto* skin = new QLabel(QStringLiteral("单击状态栏换肤"));
    statusBar()->addWidget(status_label_);
    statusBar()->addWidget(hot_key, 1);
    statusBar()->addPermanentWidget(skin);
    statusBar()->setSizeGripEnabled(true);
    // The bar and its three labels are all watched, because a press on a label is delivered to the
    // label first. eventFilter treats them alike.
    statusBar()->installEventFilter(this);
    for (QLabel* label : {status_label_, hot_key, skin}) label->installEventFilter(this);
}

void MainWindow::build_tray() {
    tray_ = new QSystemTrayIcon(program_icon(), this);
    tray_->setToolTip(app_state().book_name + QStringLiteral("的小帐本"));
    tray_->setContextMenu(main_menu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) toggle_main_window(false);
    });
    // The icon object is created in any case, but shown only where the desktop has a tray.
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

// Picks size first and position second, because the position is computed from the size. Without a
// primary screen a 1024 by 768 area is assumed.
void MainWindow::place_window() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens()) screens << s->availableGeometry();
    const QSize size = initial_window_size(available);
    resize(size);
    move(initial_window_position(size, available, screens));
    // From here on resizeEvent and moveEvent save what they see. While it is false they write
    // nothing, so sizes passed through during construction do not replace the saved ones.
    place_known_ = true;
}

// ---------------------------------------------------------------- the other windows

void MainWindow::open_entry_form(EntryRequest request) {
    // The form lives on the stack and exec blocks until it closes. entry_form_ is a QPointer, so
    // it becomes null by itself when the form is destroyed, and add_entry can use it to tell
    // whether a form is open.
    EntryFormWindow form(request, this);
    entry_form_ = &form;
    form.exec();
}

void MainWindow::open_category_window() { CategoryWindow(this, false).exec(); }

void MainWindow::open_change_password_window() { ChangePasswordWindow(this).exec(); }

void MainWindow::open_security_question_window() { SecurityQuestionWindow(this).exec(); }

// ---------------------------------------------------------------- commands

void MainWindow::refresh_list() {
    // The saved status text is dropped first, since it belongs to the list before the refresh and
    // a later click must not bring it back.
    setWindowTitle(main_window_title());
    saved_status_text_.clear();
    // After a failure the category box and the totals stay as they were.
    if (!model_->refresh(store_, QDate::currentDate())) return;
    {
        QSignalBlocker block(category_box_);
        category_box_->clear();
        category_box_->addItems(model_->list().query_items());
        // Index -1 leaves the box without a choice, as a rebuilt list is no longer limited to the
        // category picked before.
        category_box_->setCurrentIndex(-1);
    }
    status_label_->setText(model_->list().totals_text());
}

QString MainWindow::status_text() const { return status_label_->text(); }

// F6 can arrive while the form is running its own event loop. The open form is then raised, so
// that a second one is not nested inside the first. After a new form closes the list is refreshed
// whatever the user did in it.
void MainWindow::add_entry() {
    if (entry_form_) {
        entry_form_->show();
        entry_form_->raise();
        entry_form_->activateWindow();
        return;
    }
    open_entry_form(EntryRequest::add());
    refresh_ledger_list();
}

// Works on the current row, not on the whole selection. Without a current row the id is 0, and
// modify_entry decides whether the form may open.
void MainWindow::modify_current_entry() {
    const QModelIndex current = view_->currentIndex();
    const qint64 id = current.isValid() ? model_->list().id(current.row()) : 0;
    if (!modify_entry(store_, id)) return;
    open_entry_form(EntryRequest::modify(id));
    refresh_ledger_list();
}

void MainWindow::delete_selected_entries() {
    // All row numbers are turned into ids before anything is deleted, because rows shift once the
    // list is rebuilt.
    std::vector<qint64> ids;
    for (int row : view_->selected_list_rows()) ids.push_back(model_->list().id(row));
    if (delete_entries(store_, ids) != DeleteOutcome::Cancelled) refresh_ledger_list();
}

// The text on display is kept so that a left press in the list can restore it (see eventFilter).
// If selection_totals returns nothing, the label ends up unchanged.
void MainWindow::show_selection_totals() {
    saved_status_text_ = status_label_->text();
    const auto text = selection_totals(model_->list(), view_->selected_list_rows());
    status_label_->setText(text ? *text : saved_status_text_);
}

// A hidden window is shown and brought to the front, whatever the argument. A visible one is
// hidden, and `minimise` also marks it as minimised; showNormal clears that mark when it returns.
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

// The mode travels through app_state(), where it stays in force for later refreshes, for example
// after an entry is added.
void MainWindow::show_mode(int mode) {
    app_state().list_mode = mode;
    refresh_ledger_list();
}

void MainWindow::show_all_entries() {
    // A date condition left from an earlier query is cleared first, so that it does not outlive
    // the switch to all entries.
    app_state().date_condition = {};
    show_mode(kModeAll);
}

void MainWindow::sort_by_header(int column) {
    sort_by_column(column);
    refresh_ledger_list();
}

// Runs for each box separately: changing both ends of the range sets the condition and refreshes
// twice, the first time with one old date.
void MainWindow::date_boxes_changed() {
    set_date_range(from_box_->date(), to_box_->date());
    refresh_ledger_list();
}

void MainWindow::days_clicked() {
    // Text that set_days_condition does not accept leaves the list as it is.
    if (set_days_condition(days_box_->currentText(), QDate::currentDate())) refresh_ledger_list();
}

void MainWindow::category_chosen(int index) {
    if (index < 0) return;
    // Goes directly to the model and not through refresh_ledger_list, because refresh_list would
    // refill the box and wipe out the choice just made. The totals are therefore updated here, and
    // only on success.
    if (model_->show_category(store_, category_box_->itemText(index), QDate::currentDate()))
        status_label_->setText(model_->list().totals_text());
}

void MainWindow::start_calculator_clicked() {
    if (!start_calculator()) messenger().show(kNoCalculatorText);
}

void MainWindow::show_main_menu(const QPoint& global) { main_menu_->popup(global); }

void MainWindow::reminder_tick() {
    // Stopped while the message is up, so a slow answer never stacks message boxes.
    reminder_timer_->stop();
    // The longer interval is set once something is due. With nothing due, or after a store
    // failure, the timer keeps its present interval, so the short first period goes on until the
    // first reminder.
    const DuePending due = due_pending_count(store_, QDate::currentDate());
    if (!due.result) {
        show_store_failure(due.result);
    } else if (due.count > 0) {
        reminder_timer_->setInterval(kReminderLaterPeriod);
        play_reminder_sound();
        messenger().show(pending_reminder_text(due.count), kReminderTitle);
    }
    // Reached on every path, so a failure does not end the reminders. The full interval counts
    // from here, not from the previous tick.
    reminder_timer_->start();
}

void MainWindow::play_reminder_sound() {
    // Without an audio device the effect simply stays silent.
    if (!sound_) {
        // Runs until the effect has been created once; later reminders reuse it. QSoundEffect
        // takes its source as a URL, so the sound is written to a temporary file, which is a child
        // of the window and stays in place as long as the effect may need it.
        sound_file_ =
            new QTemporaryFile(QDir::tempPath() + QStringLiteral("/tallowick-XXXXXX.wav"), this);
        // The unique file name exists only after open. On failure sound_ remains null, so the next
        // reminder tries again.
        if (!sound_file_->open()) return;
        sound_file_->write(reminder_sound_wav());
        // Buffered bytes must reach the disk before the effect opens the file by name.
        sound_file_->flush();
        sound_ = new QSoundEffect(this);
        sound_->setSource(QUrl::fromLocalFile(sound_file_->fileName()));
    }
    sound_->play();
}

// ---------------------------------------------------------------- events

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const int w = width();
    // Each of these columns gets a tenth of the window width, cut to whole pixels: 805 gives 80.
    // Widths the user dragged for them last until the next resize.
    for (int c : {kColumnCategory, kColumnIncome, kColumnExpense})
        view_->setColumnWidth(c, int(w * 0.1));
    // The note column (half the width in the old layout) takes whatever is left.
    if (place_known_) write_window_size(size());
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (place_known_) write_window_position(pos());
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    show_main_menu(event->globalPos());
    // Accepting keeps the event from travelling on to a parent.
    event->accept();
}

// Watches the list's viewport, the status bar and its labels; only mouse presses are handled, and
// everything else goes to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == view_->viewport()) {
            // A left press puts back the totals that show_selection_totals replaced; an empty
            // saved text means there is nothing to restore. A right press leaves the selection's
            // totals on display.
            if (mouse->button() == Qt::LeftButton && !saved_status_text_.isEmpty())
                status_label_->setText(saved_status_text_);
            // Returning false lets the view go on with the press, which it needs for selecting
            // rows.
            return false;
        }
        if (mouse->button() == Qt::LeftButton) {  // the status bar or one of its parts
            next_skin();
            // The press is consumed here, so one click changes the skin once.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tw
