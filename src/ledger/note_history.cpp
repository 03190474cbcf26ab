/*
 * Keeps a book's earlier notes and categories in memory and completes typed text from them. load
 * reads the latest entries into one Side for income and one for expense, complete searches a
 * side's notes, and add works in an entry just booked without another read. Both lookups are
 * binary searches, so each side's notes must stay sorted by their case-folded key.
 */
#include "ledger/note_history.h"

#include <QHash>
#include <algorithm>

#include "payment/payment_marker.h"
#include "store/record_store.h"
#include "store/tables.h"

namespace tw {
namespace e = db::entries;

QString NoteCompletion::text() const {
    // A note of several lines shows as one.
    return note.simplified() + QStringLiteral(" — ") + category + QStringLiteral(" · ") + method;
}

// Whatever is not the income text counts as expense; the const overload below follows the same
// rule.
NoteHistory::Side& NoteHistory::side(const QString& side_text) {
    return side_text == e::income ? income_ : expense_;
}

const NoteHistory::Side& NoteHistory::side(const QString& side_text) const {
    return side_text == e::income ? income_ : expense_;
}

Result NoteHistory::load(RecordStore& store, const QString& book) {
    *this = {};
    // The (book, date) index gives the rows newest first without sorting them.
    Query q(store,
            QStringLiteral("select %1,%2,%3 from %4 where %5=? order by %6 desc, %7 desc limit ?")
                .arg(e::side, e::category, e::note, e::table, e::book, e::date, e::id),
            {book, kEntries});
    // Finds a note's place by its key while reading, one map per side. It holds indexes, not
    // pointers, because the vector moves its notes as it grows.
    QHash<QString, size_t> at[2];
    while (q.next()) {
        Side& s = side(q.text(0));
        QHash<QString, size_t>& index = at[&s == &income_ ? 0 : 1];
        const QString category = q.text(1);
        // Categories are taken before the note is looked at, so an entry without a note counts
        // here too. Rows come newest first, so appending keeps the latest category in front.
        if (!category.isEmpty() && !s.recent.contains(category)) s.recent << category;
        const QString stored = q.text(2);
        const QString note = note_without_marker(stored).trimmed();
        if (note.isEmpty()) continue;
        const QString key = note.toCaseFolded();
        // Rows read get -1, -2, -3 and so on, while add counts up from 1, so an added note ranks
        // as more recent than each one read.
        const qint64 when = --oldest_;
        // The first row with a key is the newest and settles spelling, category and method; older
        // ones only raise the count. "Lunch" under 餐饮 followed by an older "lunch" under 零食 gives
        // one note "Lunch", 餐饮, with 2 uses.
        if (const auto found = index.constFind(key); found != index.cend()) {
            ++s.notes[*found].completion.uses;
            continue;
        }
        index.insert(key, s.notes.size());
        s.notes.push_back({key, {note, category, payment_method_of(stored), 1}, when});
    }
    // A failed read ends the loop just as the last row does, so the status is asked before the
    // notes are used, and a partial history is dropped.
    if (Result r = q.status(); !r) {
        *this = {};
        return r;
    }
    // Sorting comes last because it makes the indexes in `at` useless.
    for (Side* s : {&income_, &expense_})
        std::sort(s->notes.begin(), s->notes.end(),
                  [](const Note& a, const Note& b) { return a.key < b.key; });
    return {};
}

std::vector<NoteCompletion> NoteHistory::complete(const QString& side_text, const QString& typed,
                                                  int limit) const {
    const QString prefix = typed.trimmed().toCaseFolded();
    if (prefix.isEmpty() || limit <= 0) return {};
    const std::vector<Note>& notes = side(side_text).notes;
    // Keys with the same prefix stand together, starting at the first key not less than it, so the
    // scan can stop at the first one that does not match.
    auto it = std::lower_bound(notes.begin(), notes.end(), prefix,
                               [](const Note& n, const QString& p) { return n.key < p; });
    std::vector<const Note*> found;
    for (; it != notes.end() && it->key.startsWith(prefix); ++it) found.push_back(&*it);
    const auto better = [](const Note* a, const Note* b) {
        if (a->completion.uses != b->completion.uses)
            return a->completion.uses > b->completion.uses;
        return a->last > b->last;
    };
    // Only the n best are put in order. With uses of 2, 5 and 2 the 5 comes first, then the one of
    // the others with the larger `last`. The limit is above zero here, so the cast cannot turn a
    // negative number into a huge one.
    const size_t n = std::min(found.size(), size_t(limit));
    std::partial_sort(found.begin(), found.begin() + qsizetype(n), found.end(), better);
    std::vector<NoteCompletion> out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) out.push_back(found[i]->completion);
    return out;
}

const QStringList& NoteHistory::recent_categories(const QString& side_text) const {
    return side(side_text).recent;
}

// Moves the category to the front even when the note is empty, then updates the note or inserts
// it. An empty method is kept as cash.
void NoteHistory::add(const QString& side_text, const QString& note_text, const QString& category,
                      const QString& method) {
    Side& s = side(side_text);
    if (!category.isEmpty()) {
        s.recent.removeAll(category);
        s.recent.prepend(category);
    }
    const QString note = note_without_marker(note_text).trimmed();
    if (note.isEmpty()) return;
    const QString key = note.toCaseFolded();
    auto it = std::lower_bound(s.notes.begin(), s.notes.end(), key,
                               [](const Note& n, const QString& k) { return n.key < k; });
    const NoteCompletion now{note, category, method.isEmpty() ? kCash : method, 1};
    if (it != s.notes.end() && it->key == key) {
        // The latest spelling, category and method replace the old ones, while the count goes on.
        it->completion = {note, category, now.method, it->completion.uses + 1};
        it->last = ++newest_;
        return;
    }
    // Inserting at the lower bound keeps the notes sorted for the next search.
    s.notes.insert(it, {key, now, ++newest_});
}

}  // namespace tw
