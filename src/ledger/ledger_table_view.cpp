/*
 * Shows the ledger entries as a read-only table. LedgerTableModel owns a LedgerList and answers
 * the view's questions from it cell by cell, so nothing is copied per row; LedgerTableView sets up
 * the look and the selection, and LedgerHeader measures the column titles. The list's rows change
 * only inside a model reset, in refresh or show_category. A model row has the same number as its
 * list row, which is why the selection can be handed out as plain row numbers.
 */
#include "ledger/ledger_table_view.h"

#include <QApplication>
#include <QBrush>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QtMath>
#include <algorithm>

#include "ui/contrast.h"
#include "ui/controls.h"

namespace tw {
namespace {

// Qt measures every title in bold, the weight of a highlighted section; this list highlights
// none. Chinese characters are as wide in both weights, so they are measured in the regular
// face and the bold face of the Chinese font is not loaded only to be measured with; the rest
// of a title (the sort arrow) keeps its width in bold.
class LedgerHeader : public QHeaderView {
  public:
    explicit LedgerHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

  protected:
    QSize sectionSizeFromContents(int logical) const override {
        // The measuring below leaves out highlighting and Qt's own sort indicator, so a header
        // that uses either goes back to Qt's way. LedgerTableView switches highlighting off to
        // stay on this path.
        if (highlightSections() || isSortIndicatorShown())
            return QHeaderView::sectionSizeFromContents(logical);
        // Polishing can still change the font, so it has to come before anything is measured.
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logical;
        option.text = model()->headerData(logical, orientation()).toString();
        QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
        QString rest = option.text;
        // Takes out the common Chinese characters, U+4E00 to U+9FFF. What is left is measured in
        // both weights and only its difference is added: with 24 pixels of Chinese and an arrow of
        // 8 regular and 9 bold, width is 32, in_bold is 33 and the section grows by 1.
        rest.removeIf([](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
        if (!rest.isEmpty()) {
            QFont bold = font();
            bold.setBold(true);
            const QFontMetricsF regular(font());
            const qreal width = regular.horizontalAdvance(option.text);
            const qreal in_bold = width - regular.horizontalAdvance(rest) +
                                  QFontMetricsF(bold).horizontalAdvance(rest);
            size.rwidth() += qCeil(in_bold) - qCeil(width);
        }
        return size;
    }
};

}  // namespace

// The titles are filled in here because headerData reads titles_, which refresh sets anew only
// later.
LedgerTableModel::LedgerTableModel(QObject* parent)
    : QAbstractTableModel(parent), titles_(ledger_column_titles(0, false)) {}

// The titles are fetched after the list's refresh, so that they belong to the state just loaded.
// The reset is closed on failure too: a begun reset has to be ended before views use the model
// again.
Result LedgerTableModel::refresh(RecordStore& store, QDate today) {
    beginResetModel();
    Result r = list_.refresh(store, today);
    titles_ = list_.column_titles();
    endResetModel();
    return r;
}

// Runs in a reset like refresh but leaves titles_ as they were.
Result LedgerTableModel::show_category(RecordStore& store, const QString& category, QDate today) {
    beginResetModel();
    Result r = list_.show_category(store, category, today);
    endResetModel();
    return r;
}

// Cells of a table have no children, so a valid parent has no rows; columnCount follows the same
// rule.
int LedgerTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_.row_count();
}

int LedgerTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kLedgerColumnCount;
}

QVariant LedgerTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = index.row(), column = index.column();
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return list_.cell_text(row, column);
        // White, the colours' default, is the list's own background in the look; the text
        // keeps its colour, made to read on whichever background it gets.
        case Qt::ForegroundRole: {
            const CellColours c = list_.cell_colours(row, column);
            // The text is fitted to the background really painted: a white cell shows the
            // palette's base colour, which need not be white. A cell with both colours at their
            // defaults returns nothing and keeps the style's own text colour.
            const QColor back = c.back == kWhite ? QApplication::palette().color(QPalette::Base)
                                                 : ui::colour_of(c.back);
            if (c == CellColours{}) return {};  // the look's text
            return QBrush(ui::readable_on(ui::colour_of(c.text), back));
        }
        case Qt::BackgroundRole: {
            const CellColours c = list_.cell_colours(row, column);
            if (c.back == kWhite) return {};
            return QBrush(ui::colour_of(c.back));
        }
        case Qt::TextAlignmentRole:
            switch (column) {
                case kColumnDate:
                case kColumnCategory:
                    return int(Qt::AlignCenter);
                case kColumnIncome:
                case kColumnExpense:
                    return int(Qt::AlignRight | Qt::AlignVCenter);
                default:
                    return int(Qt::AlignLeft | Qt::AlignVCenter);
            }
    }
    return {};
}

// Answers the title text alone. With no alignment from here, the header uses the default one set
// in the view's constructor.
QVariant LedgerTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size()) return {};
    if (role == Qt::DisplayRole) return titles_[section];
    return {};
}

LedgerTableView::LedgerTableView(QWidget* parent) : QTableView(parent) {
    // The header is replaced first, since the horizontalHeader() calls below must reach the new
    // one. A header made by hand is not clickable until told so.
    setHorizontalHeader(new LedgerHeader(this));
    setAccessibleName(QStringLiteral("帐目列表"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // The minimum is lowered before the row height is set, so that a style's larger minimum does
    // not stand against 22 pixels.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
}

// Gives each selected row once, in ascending order; empty while the view has no model.
std::vector<int> LedgerTableView::selected_list_rows() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    // Ranges, not indexes: selecting a million rows stays cheap.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    // Ranges come in the order of selecting and may share rows: 5 to 7 and then 2 to 3 gives 2, 3,
    // 5, 6, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace tw
