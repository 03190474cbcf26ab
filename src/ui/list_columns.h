#pragma once
// How every list sizes its columns: each as wide as its title and what it shows, the last one
// taking whatever width is left, and a horizontal scroll bar when they do not fit.
class QTableView;

namespace tw::ui {

/// Rows looked at for a column's width: those shown from the top and a few more, never all of
/// a list that may hold a million.
inline constexpr int kColumnSampleRows = 100;

/// Fits `view`'s columns now, and again once the event loop runs after its model was reset,
/// re-sorted or changed; the last shown column follows the view's width. A column the user
/// widened by hand keeps its width. Call after the model is set.
void fit_columns(QTableView* view);

/// The width `column`'s title and the sampled rows need.
int content_width(const QTableView* view, int column);

}  // namespace tw::ui
