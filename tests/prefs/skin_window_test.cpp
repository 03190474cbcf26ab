// The 33 looks, the skin window's list and picture, and a sample window in six skins.
#include "prefs/skin_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "prefs/skin_looks.h"
#include "prefs/skins.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/contrast.h"
#include "ui/controls.h"

using namespace tw;

namespace {

// A window with the parts a skin paints: toolbar, table, status bar.
std::unique_ptr<QMainWindow> sample_window() {
    auto w = std::make_unique<QMainWindow>();
    w->setWindowTitle("Tallowick V3.1");
    QToolBar* bar = w->addToolBar("工具栏");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* t : {"添加收支", "分类管理", "预结算", "礼尚往来", "数据备份", "更多菜单"})
        bar->addAction(QString::fromUtf8(t));
    auto* model = new QStandardItemModel(0, 5, w.get());
    model->setHorizontalHeaderLabels({"日期", "收支", "金额", "分类", "备注"});
    const char* rows[][5] = {
        {"2026年12月13日 周日", "支出", "36.5", "餐饮", "午饭"},
        {"2026年12月12日 周六", "收入", "8000", "工资", "十二月工资"},
        {"2026年12月11日 周五", "支出", "120", "交通", "加油  收支方式：招行卡"},
        {"2026年12月10日 周四", "支出", "59.9", "日用", "洗衣液"},
        {"2026年12月9日 周三", "收入", "200", "收礼", "生日红包"},
        {"2026年12月8日 周二", "支出", "15", "餐饮", "早点"},
    };
    for (const auto& r : rows) {
        QList<QStandardItem*> items;
        for (const char* c : r) items << new QStandardItem(QString::fromUtf8(c));
        model->appendRow(items);
    }
    auto* view = new QTableView;
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    view->setColumnWidth(0, 150);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->selectRow(1);
    w->setCentralWidget(view);
    w->statusBar()->addWidget(new QLabel("本月-总收入：8200元，总支出：231.4元，余额：7968.6元"),
                              1);
    w->statusBar()->addPermanentWidget(new QLabel("单击状态栏换肤"));
    w->resize(640, 360);
    return w;
}

// How far apart two colours are, summed over the channels.
int distance(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The first pixel from `from` towards `to` along one line of `image` that a user tells apart
// from the window's background; -1 when none is.
int first_drawn(const QImage& image, QPoint from, QPoint to, QRgb background) {
    const QPoint step((to.x() > from.x()) - (to.x() < from.x()),
                      (to.y() > from.y()) - (to.y() < from.y()));
    for (QPoint at = from;; at += step) {
        if (distance(image.pixel(at), background) >= 48) return int((at - from).manhattanLength());
        if (at == to) return -1;
    }
}

// The most common colour of `area` in `image`: the background there.
QRgb background_of(const QImage& image, const QRect& area) {
    QHash<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y) | 0xff000000];
    QRgb best = 0;
    int most = -1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > most) most = it.value(), best = it.key();
    return best;
}

// How well what is drawn in `area` reads on its background: the contrast of the pixel that
// stands out most (a glyph's core, an edge) against the area's most common colour.
double drawn_contrast(const QImage& image, const QRect& area, QRgb background) {
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best =
                std::max(best, ui::contrast_ratio(QColor(image.pixel(x, y)), QColor(background)));
    return best;
}

// `widget`'s rectangle in the coordinates of `top`'s grab.
QRect area_in(const QWidget* widget, const QWidget* top, const QMargins& inset = {}) {
    return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()).marginsRemoved(inset);
}

}  // namespace

class SkinWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        RecordStore store;
        run_startup(store);
        set_skin_hook(&apply_skin_look);
    }
    void cleanup() {
        apply_skin_look(0);
        home.reset();
    }

    void thirty_three_looks_a_user_can_tell_apart() {
        QSet<QString> seen;
        for (int n = 1; n <= kSkinCount; ++n) {
            const SkinLook look = skin_look(n);
            const QPalette& p = look.palette;
            const QString key = p.color(QPalette::Window).name() +
                                p.color(QPalette::Highlight).name() + look.style_sheet;
            QVERIFY2(!seen.contains(key), qPrintable(skin_name(n)));
            seen.insert(key);
            QVERIFY(QColor(p.color(QPalette::Window)).isValid());
            // Text stays readable on its background.
            const int contrast =
                qAbs(p.color(QPalette::Text).lightness() - p.color(QPalette::Base).lightness());
            QVERIFY2(contrast > 120, qPrintable(skin_name(n)));
        }
        QVERIFY(skin_look(9).palette.color(QPalette::Window).lightness() < 60);  // 黑色 is dark
        const QColor green = skin_look(7).palette.color(QPalette::Highlight);    // 炫绿
        QVERIFY(green.green() > green.red() && green.green() > green.blue());
        for (int n : {14, 15}) {  // Vista, office2007: light blues
            const QColor window = skin_look(n).palette.color(QPalette::Window);
            QVERIFY(window.lightness() > 180 && window.blue() > window.red());
        }
    }

    // A skin's highlight (red in several) around the box being typed in reads as an error:
    // typing boxes keep the desktop's focus colour, lists keep the skin's selection colour.
    void typing_boxes_keep_the_desktop_focus_colour_in_every_skin() {
        apply_skin_look(0);
        const QColor desktop = QApplication::palette().color(QPalette::Highlight);
        for (int n = 1; n <= kSkinCount; ++n) {
            apply_skin_look(n);
            QLineEdit line;
            QDateEdit date;
            QPlainTextEdit text;
            QTableView list;
            list.ensurePolished();
            for (QWidget* box : std::initializer_list<QWidget*>{&line, &date, &text}) {
                box->ensurePolished();
                QVERIFY2(box->palette().color(QPalette::Highlight) == desktop,
                         qPrintable(skin_name(n) + " " + box->metaObject()->className()));
            }
            QCOMPARE(list.palette().color(QPalette::Highlight),
                     skin_look(n).palette.color(QPalette::Highlight));
        }
    }

    void walking_the_list_applies_and_stores_each_skin() {
        auto main = sample_window();
        main->show();
        set_skin_number(13);
        apply_skin(13);
        SkinWindow w(main.get());
        w.show();
        QTableWidget* list = w.list();
        QCOMPARE(list->currentRow(), 12);
        // Every number and name shows whole, without scrolling sideways.
        for (int r = 0; r < list->rowCount(); ++r)
            for (int c : {0, 1})
                QVERIFY2(list->columnWidth(c) >=
                             list->fontMetrics().horizontalAdvance(list->item(r, c)->text()),
                         qPrintable(list->item(r, c)->text()));
        QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
        auto* picture = w.findChild<QLabel*>("picture");
        QVERIFY(picture);
        QCOMPARE(picture->size(), QSize(400, 370));
        QCOMPARE(picture->pixmap().size(), QSize(400, 370));

        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(skin_number(), 14);
        QCOMPARE(read_text_file(run_path("quorvindel.ini")).left(4), QString("p14p"));
        QCOMPARE(qApp->palette().color(QPalette::Window),
                 skin_look(14).palette.color(QPalette::Window));
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(skin_number(), 15);
        QCOMPARE(read_text_file(run_path("quorvindel.ini")).left(4), QString("p15p"));
        // The picture shows the main window in the skin just applied.
        const QImage shot = picture->pixmap().toImage();
        // The table's empty area under its rows is drawn in the skin's base colour.
        QCOMPARE(QColor(shot.pixel(200, 340)), skin_look(15).palette.color(QPalette::Base));

        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w.grab().save(dir + "/skin_window.png"));
    }

    void out_of_range_skin_selects_no_row() {
        set_skin_number(40);
        SkinWindow w(nullptr);
        QCOMPARE(w.list()->currentRow(), -1);
        QCOMPARE(skin_number(), 40);  // opening alone chooses nothing
        apply_skin(7);
        apply_skin(40);
        QVERIFY(qApp->styleSheet().isEmpty());
        QVERIFY(qApp->palette().color(QPalette::Highlight) !=
                skin_look(7).palette.color(QPalette::Highlight));
    }

    void push_buttons_have_a_frame_in_every_look_data() {
        QTest::addColumn<int>("skin");
        QTest::newRow("desktop") << 0;
        for (int n = 1; n <= kSkinCount; ++n) QTest::newRow(qPrintable(skin_name(n))) << n;
    }

    // A row of buttons the way the gift window lays them out (two pixels apart, near the
    // window's edge), a disabled and a default one among them: each has a frame on all four
    // sides, and the frames of neighbours do not run together.
    void push_buttons_have_a_frame_in_every_look() {
        QFETCH(int, skin);
        apply_skin_look(skin);
        QDialog window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(3, 3, 3, 3);
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        layout->addLayout(row);
        QList<QWidget*> buttons;
        for (const char* text : {"收礼", "送礼", "查找", "添加好友"})
            buttons << ui::push_button(&window, QString::fromUtf8(text), "b");
        buttons << ui::tool_button(&window, QStringLiteral("+"), "add", QStringLiteral("通讯录"));
        for (QWidget* b : buttons) row->addWidget(b);
        buttons[2]->setEnabled(false);  // 查找 until there is something to look for
        qobject_cast<QPushButton*>(buttons[3])->setDefault(true);
        window.show();
        const QImage image = window.grab().toImage();
        const QRgb background = window.palette().color(QPalette::Window).rgb();
        QCOMPARE(QColor(image.pixel(1, 1)), QColor(background));

        QList<int> lefts, rights;
        for (QWidget* b : buttons) {
            const QRect r = b->geometry();
            const QPoint middle = r.center();
            const int left = first_drawn(image, {r.left(), middle.y()}, middle, background);
            const int right = first_drawn(image, {r.right(), middle.y()}, middle, background);
            const int top = first_drawn(image, {middle.x(), r.top()}, middle, background);
            const int bottom = first_drawn(image, {middle.x(), r.bottom()}, middle, background);
            const QByteArray what = b->property("text").toString().toUtf8();
            // A frame lies at the button's edge; text alone starts well inside it.
            for (int edge : {left, right, top, bottom})
                QVERIFY2(edge >= 0 && edge <= 4, what.constData());
            lefts << r.left() + left;
            rights << r.right() - right;
        }
        for (int i = 1; i < buttons.size(); ++i)
            QVERIFY2(lefts[i] - rights[i - 1] > 2, "neighbouring frames run together");
        QVERIFY(lefts[0] >= 3);
    }

    void every_control_reads_in_every_look_data() {
        QTest::addColumn<int>("skin");
        for (int n = 1; n <= kSkinCount; ++n) QTest::newRow(qPrintable(skin_name(n))) << n;
    }

    // Text keeps 4.5:1 on what it is drawn on and the edges of boxes, check boxes, radio
    // buttons and buttons 3:1 on the window, enabled and disabled, in a window as the program
    // draws them (toolbar, status bar, list header and a selected row included).
    void every_control_reads_in_every_look() {
        QFETCH(int, skin);
        apply_skin_look(skin);
        QMainWindow window;
        QFont font = window.font();
        font.setPixelSize(20);  // glyphs whose strokes are solid: their colour is measured
        window.setFont(font);
        QToolBar* bar = window.addToolBar("工具栏");
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addAction("礼尚往来");
        auto* status = new QLabel("本月-总收入：8200元");
        window.statusBar()->addWidget(status);
        auto* model = new QStandardItemModel(0, 2, &window);
        model->setHorizontalHeaderLabels({"日期", "备注"});
        model->appendRow({new QStandardItem("周日"), new QStandardItem("午饭")});
        model->appendRow({new QStandardItem("周六"), new QStandardItem("工资")});
        auto* central = new QWidget;
        auto* grid = new QGridLayout(central);
        auto* list = ui::report_view(central, "列表", "list", model);
        list->verticalHeader()->setDefaultSectionSize(30);
        list->selectRow(1);
        grid->addWidget(list, 0, 0, 1, 2);
        struct Part {
            QWidget* widget;
            bool edged;
        };
        std::vector<Part> parts;
        for (bool enabled : {true, false}) {
            auto* label = new QLabel("金额");
            auto* line = ui::line_edit(central, "备注", "note");
            line->setText("午饭");
            auto* combo = ui::combo_box(central, "分类", "category");
            combo->addItem("餐饮");
            auto* date = ui::date_edit(central, "日期", "date", "yyyy-M-d");
            auto* check = ui::check_box(central, "保存配置", "keep");
            auto* radio = ui::radio_button(central, "不打印", "none");
            radio->setChecked(true);
            auto* button = ui::push_button(central, "打印预览", "preview");
            int column = enabled ? 0 : 1, row = 1;
            for (QWidget* w :
                 std::initializer_list<QWidget*>{label, line, combo, date, check, radio, button}) {
                w->setEnabled(enabled);
                grid->addWidget(w, row++, column);
                parts.push_back({w, w != label});
            }
        }
        window.setCentralWidget(central);
        window.resize(520, 560);
        window.show();
        const QImage image = window.grab().toImage();
        const QRgb window_colour = window.palette().color(QPalette::Window).rgb();

        double text_least = 21, edge_least = 21;
        QStringList faults;
        auto text = [&](const QString& what, const QRect& area) {
            const double c = drawn_contrast(image, area, background_of(image, area));
            text_least = std::min(text_least, c);
            if (c < ui::kTextContrast) faults << QStringLiteral("%1 text %2").arg(what).arg(c);
        };
        for (const Part& p : parts) {
            const QString what = QString::fromUtf8(p.widget->metaObject()->className()) +
                                 (p.widget->isEnabled() ? "" : " disabled");
            const QRect r = area_in(p.widget, &window);
            // The text: past an indicator at the left, short of a drop-down arrow at the right.
            const bool indicator =
                qobject_cast<QAbstractButton*>(p.widget) && !qobject_cast<QPushButton*>(p.widget);
            text(what, r.adjusted(indicator ? 30 : 6, 6, -r.width() / 3, -6));
            if (!p.edged) continue;
            // The edge: the first few pixels in from the control's left, at its middle.
            const int middle = r.center().y();
            double edge = 1;
            for (int x = r.left(); x < r.left() + 6; ++x)
                edge = std::max(edge, ui::contrast_ratio(QColor(image.pixel(x, middle)),
                                                         QColor(window_colour)));
            edge_least = std::min(edge_least, edge);
            if (edge < ui::kEdgeContrast)
                faults << QStringLiteral("%1 edge %2").arg(what).arg(edge);
        }
        const auto buttons = bar->findChildren<QToolButton*>();
        for (QToolButton* b : buttons)
            if (b->text() == "礼尚往来") text("toolbar", area_in(b, &window, {2, 2, 2, 2}));
        text("status bar", area_in(status, &window));
        const QHeaderView* header = list->horizontalHeader();
        text("header", area_in(header, &window, {2, 2, header->width() / 2, 2}));
        const int row_top = list->rowViewportPosition(1), row_height = list->rowHeight(1);
        const QPoint at = list->viewport()->mapTo(&window, QPoint(0, row_top));
        text("selected row",
             QRect(at, QSize(list->columnWidth(0), row_height)).adjusted(2, 2, -2, -2));
        const QPoint first =
            list->viewport()->mapTo(&window, QPoint(0, list->rowViewportPosition(0)));
        text("row", QRect(first, QSize(list->columnWidth(0), row_height)).adjusted(2, 2, -2, -2));

        qInfo("%-16s least text contrast %5.2f:1, least edge contrast %5.2f:1",
              qPrintable(skin_name(skin)), text_least, edge_least);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(", ")));
    }

    void six_skins_on_a_sample_window() {
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        auto main = sample_window();
        main->show();
        QSet<QRgb> toolbar_colours;
        for (int n : {1, 7, 9, 13, 15, 17, 22, 27}) {
            apply_skin(n);
            const QImage image = main->grab().toImage();
            // The toolbar strip, a pixel between its buttons' texts.
            toolbar_colours.insert(image.pixel(image.width() - 8, 12));
            if (!dir.isEmpty())
                QVERIFY(image.save(dir + QStringLiteral("/skin_%1.png").arg(n, 2, 10, QChar('0'))));
        }
        QCOMPARE(toolbar_colours.size(), 8);
    }
};

QTEST_MAIN(SkinWindowTest)
#include "skin_window_test.moc"
