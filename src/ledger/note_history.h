#pragma once
// What the entry form offers from the book's earlier entries: the notes to complete 备注 with,
// each with the category and payment method it was last booked under, and the categories
// used last. Read once as the form opens, from the book's latest entries; every keystroke
// then looks it up in memory.
#include <QString>
#include <QStringList>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;

/// A note the book was booked with before.
struct NoteCompletion {
    QString note;      // without the payment marker
    QString category;  // of the latest entry with this note
    QString method;    // 现金 or an account, of that entry
    int uses = 0;      // entries with this note among those read
    /// What the completion list shows: "午饭 — 餐饮 · 现金".
    QString text() const;
};

class NoteHistory {
  public:
    /// Entries read, newest first: years of a household's entries, read in milliseconds.
    static constexpr int kEntries = 20000;
    /// Completions offered at most.
    static constexpr int kCompletions = 10;

    /// The notes and categories of `book`'s latest kEntries entries (by date, then by the
    /// order booked). Nothing is shown; on a failure the history stays empty.
    Result load(RecordStore& store, const QString& book);
    /// The notes booked on `side` that start with `typed` (Latin letters in any case): the
    /// most used first, among equals the most recently used; at most `limit`. Nothing for an
    /// empty text.
    std::vector<NoteCompletion> complete(const QString& side, const QString& typed,
                                         int limit = kCompletions) const;
    /// The categories booked on `side`, the most recently used first, each once.
    const QStringList& recent_categories(const QString& side) const;
    /// An entry just booked: its note and category are now the most recent.
    void add(const QString& side, const QString& note, const QString& category,
             const QString& method);

  private:
    struct Note {
        QString key;  // case-folded, what typed text is matched against
        NoteCompletion completion;
        qint64 last = 0;  // larger: used more recently
    };
    struct Side {
        std::vector<Note> notes;  // by key
        QStringList recent;
    };
    Side& side(const QString& side_text);
    const Side& side(const QString& side_text) const;

    Side income_, expense_;
    qint64 oldest_ = 0;  // each row read is older than the one before
    qint64 newest_ = 0;  // each entry added is newer than every one read
};

}  // namespace tw
