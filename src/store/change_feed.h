#pragma once
// What other copies of the program commit on a shared server, seen as (book, table): the
// server's triggers notify one channel at every change of a book's rows, and a copy that
// listens reads the notices its connection has received. A data file has one copy at a time,
// so nothing is ever seen there.
#include <QString>
#include <memory>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;
struct Connection;
class ServerLink;

/// A table of a book changed: one notice per committed transaction, book and table.
struct SeenChange {
    QString book;
    QString table;
    bool operator==(const SeenChange&) const = default;
};

/// The server's triggers that tell of changes to every table holding a book's rows (nothing on
/// a data file). Repeating it is harmless.
Result step_change_notices();

/// The connection's state, for the status bar.
QString connection_lost_text();
QString connection_back_text();

class ChangeFeed {
  public:
    /// Listens on `store`'s server connection unless it is the one listened on already (a
    /// connection made anew after a loss is listened on again). Nothing on a data file.
    Result listen(RecordStore& store);
    /// Whether `store` is on the connection listened on (not made anew since).
    bool listening(const RecordStore& store) const;
    /// The changes other connections committed that the connection has received, each
    /// (book, table) once, in the order first seen; reads without waiting. This connection's own
    /// are left out. Empty on a data file and on a connection not listened on.
    std::vector<SeenChange> take(RecordStore& store);
    /// The socket the notices arrive on; -1 on a data file or a lost connection.
    static int socket(const RecordStore& store);
    /// Whether `store` is on a server connection that was lost.
    static bool lost(const RecordStore& store);

  private:
    std::weak_ptr<Connection> listened_;
    int listened_session_ = 0;
};

}  // namespace tw
