#pragma once
// A list of a table's rows that keeps only their ids in list order and reads the rows a page
// at a time when they are asked for, keeping a few pages: a list of 100,000 rows costs its
// ids, and a screen costs a page.
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "store/messenger.h"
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
    /// Reads the rows whose ids are bound (one page, any order) from `store`, each with its
    /// id; a row that is gone is left out.
    using ReadPage =
        std::function<Result(RecordStore& store, const QVariantList& ids, std::vector<Row>& rows)>;

    PagedRows() = default;
    /// A list held whole in memory, as a test or a hand-made list gives it.
    PagedRows(std::vector<Row> rows) : held_(std::move(rows)) {}

    /// Lists the ids of `source` ("<table> where … order by …") in its order. The rows are
    /// read from `table` by `read` when asked for. On a failure the list is empty.
    Result fill(QLatin1StringView table, const QString& source, const QVariantList& params,
                ReadRow read) {
        // The table names are constants of tables.h that live as long as the program.
        ReadPage page = [table, read](RecordStore& on, const QVariantList& page_ids,
                                      std::vector<Row>& rows) {
            RecordSet rs;
            rs.bind(on);
            if (Result r = rs.open(rows_by_id_source(table, size_t(page_ids.size())), page_ids); !r)
                return r;
            for (; !rs.eof(); rs.move_next()) rows.push_back(read(rs));
            return rs.status();
        };
        return fill(source, params, std::move(page));
    }
    /// The same with rows read by `read` (which may read only the columns the list shows).
    Result fill(const QString& source, const QVariantList& params, ReadPage read) {
        clear();
        auto store = std::make_shared<RecordStore>();
        if (Result r = store->connect(); !r) return r;
        std::vector<qint64> ids;
        if (Result r = read_ids(*store, source, params, ids); !r) return r;
        assign(std::move(store), std::move(ids), std::move(read));
        return {};
    }
    /// Lists `ids` in their order; their rows are read by `read` from `store` when asked for,
    /// so the store must outlive the list's use.
    void assign(RecordStore& store, std::vector<qint64> ids, ReadPage read) {
        // Not owned: the list's owner keeps the store.
        assign(std::shared_ptr<RecordStore>(std::shared_ptr<RecordStore>(), &store), std::move(ids),
               std::move(read));
    }
    void clear() {
        ids_.clear();
        held_.clear();
        pages_.clear();
        store_.reset();
        read_ = nullptr;
        told_ = false;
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
    /// A row the data file no longer holds reads as a default Row with its id. A page that
    /// cannot be read shows such rows too, and the failure is shown to the user (once a fill,
    /// after the paint that asked for it).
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

    void assign(std::shared_ptr<RecordStore> store, std::vector<qint64> ids, ReadPage read) {
        clear();
        ids_ = std::move(ids);
        store_ = std::move(store);
        read_ = std::move(read);
    }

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
        std::unordered_map<qint64, size_t> at;
        at.reserve(count);
        for (size_t k = 0; k < count; ++k) {
            page.rows[k].id = ids_[first + k];
            params << ids_[first + k];
            at.emplace(ids_[first + k], k);
        }
        std::vector<Row> rows;
        rows.reserve(count);
        if (Result r = read_(*store_, params, rows); !r) {
            if (!told_) show_store_failure_soon(r);
            told_ = true;
            return;
        }
        for (Row& row : rows)
            if (const auto it = at.find(row.id); it != at.end())
                page.rows[it->second] = std::move(row);
    }

    std::vector<qint64> ids_;  // in list order
    std::vector<Row> held_;    // a list held whole
    std::shared_ptr<RecordStore> store_;
    ReadPage read_;
    mutable std::vector<Page> pages_;
    mutable quint64 clock_ = 0;
    mutable bool told_ = false;  // a failed page read was shown since the last fill
};

}  // namespace tw
