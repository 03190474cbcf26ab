#pragma once
// A list of a table's rows that keeps only their ids in list order and reads the rows a page
// at a time when they are asked for, keeping a few pages: a list of 100,000 rows costs its
// ids, and a screen costs a page.
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "store/record_store.h"
#include "store/result.h"
#include "store/tables.h"

namespace tw {

/// The ids of "select id from " + `source` in its order, read on `store`.
Result read_ids(RecordStore& store, const QString& source, const QVariantList& params,
                std::vector<qint64>& ids);

/// The source that reads the rows `ids` of `table` with RecordSet, in any order.
QString rows_by_id_source(QLatin1StringView table, size_t count);

template <class Row>
class PagedRows {
  public:
    /// Makes a Row from the current row of a record set over the table.
    using ReadRow = Row (*)(const RecordSet&);

    PagedRows() = default;
    /// A list held whole in memory, as a test or a hand-made list gives it.
    PagedRows(std::vector<Row> rows) : held_(std::move(rows)) {}

    /// Lists the ids of `source` ("<table> where … order by …") in its order. The rows are
    /// read from `table` by `read` when asked for. On a failure the list is empty.
    Result fill(QLatin1StringView table, const QString& source, const QVariantList& params,
                ReadRow read) {
        clear();
        auto store = std::make_shared<RecordStore>();
        if (Result r = store->connect(); !r) return r;
        if (Result r = read_ids(*store, source, params, ids_); !r) {
            ids_.clear();
            return r;
        }
        store_ = std::move(store);
        table_ = table;
        read_ = read;
        return {};
    }
    void clear() {
        ids_.clear();
        held_.clear();
        pages_.clear();
        store_.reset();
    }

    size_t size() const { return store_ ? ids_.size() : held_.size(); }
    bool empty() const { return size() == 0; }
    qint64 id(size_t i) const { return store_ ? ids_[i] : held_[i].id; }
    /// The list row of `id`; -1 when it is not listed.
    int index_of(qint64 id) const {
        for (size_t i = 0; i < size(); ++i)
            if (this->id(i) == id) return int(i);
        return -1;
    }
    /// A row the data file no longer holds reads as a default Row with its id.
    const Row& operator[](size_t i) const { return store_ ? paged(i) : held_[i]; }
    const Row& at(size_t i) const {
        if (i >= size()) throw std::out_of_range("PagedRows::at");
        return (*this)[i];
    }

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row*;
        using reference = const Row&;
        const_iterator(const PagedRows* rows, size_t i) : rows_(rows), i_(i) {}
        reference operator*() const { return (*rows_)[i_]; }
        pointer operator->() const { return &(*rows_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

      private:
        const PagedRows* rows_;
        size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

  private:
    static constexpr size_t kPageRows = 256;
    static constexpr size_t kKeptPages = 8;
    struct Page {
        size_t first = 0;
        quint64 used = 0;
        std::vector<Row> rows;
    };

    const Row& paged(size_t i) const {
        const size_t first = i - i % kPageRows;
        Page* page = nullptr;
        for (Page& p : pages_)
            if (p.first == first) page = &p;
        if (!page) {
            page = pages_.size() < kKeptPages
                       ? &pages_.emplace_back()
                       : &*std::min_element(
                             pages_.begin(), pages_.end(),
                             [](const Page& a, const Page& b) { return a.used < b.used; });
            read_page(*page, first);
        }
        page->used = ++clock_;
        return page->rows[i - first];
    }

    // A failed read leaves the page's rows empty (with their ids); the next fill reads again.
    void read_page(Page& page, size_t first) const {
        const size_t count = std::min(kPageRows, ids_.size() - first);
        page.first = first;
        page.rows.assign(count, Row{});
        QVariantList params;
        params.reserve(qsizetype(count));
        for (size_t k = 0; k < count; ++k) {
            page.rows[k].id = ids_[first + k];
            params << ids_[first + k];
        }
        RecordSet rs;
        rs.bind(*store_);
        if (!rs.open(rows_by_id_source(table_, count), params)) return;
        for (; !rs.eof(); rs.move_next()) {
            Row row = read_(rs);
            for (size_t k = 0; k < count; ++k)
                if (ids_[first + k] == row.id) {
                    page.rows[k] = row;
                    break;
                }
        }
    }

    std::vector<qint64> ids_;  // in list order
    std::vector<Row> held_;    // a list held whole
    std::shared_ptr<RecordStore> store_;
    QLatin1StringView table_;
    ReadRow read_ = nullptr;
    mutable std::vector<Page> pages_;
    mutable quint64 clock_ = 0;
};

}  // namespace tw
