/*
 * Carries word of changes between programs on one PostgreSQL server. step_change_notices installs
 * a trigger function and attaches it to the tables that hold book rows; each change then sends a
 * notice naming table and book. A ChangeFeed first has to listen on a store's connection, after
 * which take drains the received notices. It remembers both the connection object and its session
 * number, so a reconnect makes listening false and calls for another listen.
 */
#include "store/change_feed.h"

#include <libpq-fe.h>

#include <algorithm>

#include "store/record_store.h"
#include "store/schema.h"
#include "store/server_books.h"
#include "store/server_link.h"
#include "store/store_choice.h"
#include "store/tables.h"

namespace tw {
namespace {

// Stays in lower case: an unquoted name in LISTEN is folded to lower case, while pg_notify takes
// its string exactly as given.
constexpr char kChannel[] = "tallowick_changes";
constexpr char kFunction[] = "tallowick_change_notice";

// A notice's payload is "<table>:<book>": table names hold no colon, a book's name may.
bool parse_payload(const char* payload, SeenChange& out) {
    const QString text = QString::fromUtf8(payload);
    const qsizetype colon = text.indexOf(u':');
    // Splits at the first colon, so "t:a:b" is table "t" and book "a:b". This refuses a payload
    // without a colon (-1) or with an empty table name (0).
    if (colon <= 0) return false;
    out.table = text.left(colon);
    out.book = text.mid(colon + 1);
    return true;
}

}  // namespace

Result step_change_notices() {
    if (!uses_server()) return {};
    return with_data_file([](RecordStore& store) -> Result {
        // The door and the books' roles may not make triggers; the owner's --init-server did.
        bool kept = false;
        if (Result r = books_have_roles(store, kept); !r || kept) return r;
        // An update that moves a row to another book tells both books. Every table names the
        // owning book in the same column.
        if (Result r = store.execute(
                QStringLiteral(
                    "create or replace function %1() returns trigger language plpgsql as $$begin "
                    "if tg_op<>'INSERT' then perform pg_notify('%2',tg_table_name||':'||old.%3); "
                    "end if; "
                    "if tg_op<>'DELETE' then perform pg_notify('%2',tg_table_name||':'||new.%3); "
                    "end if; return null; end$$")
                    .arg(QLatin1StringView(kFunction), QLatin1StringView(kChannel), db::book));
            !r)
            return r;
        for (const TableInfo& t : tables()) {
            bool exists = false;
            if (Result r = table_exists(store, t.name, exists); !r) return r;
            // The function reads the book from the column db::book, so a table that names it
            // otherwise cannot use the trigger.
            if (!exists || t.book_column != db::book) continue;
            // Table names come from the registry only.
            if (Result r = store.execute(
                    QStringLiteral("create or replace trigger %1 after insert or update or delete "
                                   "on %2 for each row execute function %1()")
                        .arg(QLatin1StringView(kFunction), t.name));
                !r)
                return r;
        }
        return {};
    });
}

QString connection_lost_text() { return QStringLiteral("与服务器的连接已断开"); }
QString connection_back_text() { return QStringLiteral("已重新连接到服务器"); }
Result ChangeFeed::listen(RecordStore& store) {
    if (!store.conn_ || !store.is_server()) return {};
    if (listening(store)) return {};
    pg_conn* conn = store.server_link()->native();
    PGresult* result = PQexec(conn, (QByteArray("listen ") + kChannel).constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    // The message belongs to the connection, so it can be read after PQclear. Returning before the
    // fields are set leaves listening false, and the next call tries again.
    if (!ok) return Result::failure(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    // A weak pointer, so the feed does not keep a closed connection alive. The session is stored
    // too because LISTEN lasts only as long as the server session.
    listened_ = store.conn_;
    listened_session_ = store.server_link()->session();
    return {};
}

bool ChangeFeed::listening(const RecordStore& store) const {
    return store.conn_ && !listened_.expired() && listened_.lock() == store.conn_ &&
           (!store.is_server() || store.server_link()->session() == listened_session_);
}

std::vector<SeenChange> ChangeFeed::take(RecordStore& store) {
    std::vector<SeenChange> seen;
    if (!store.is_server() || !listening(store)) return seen;
    pg_conn* conn = store.server_link()->native();
    // Reads what has arrived; a connection the server dropped is marked lost here.
    if (PQconsumeInput(conn) == 0) return seen;
    // The server also sends a session its own notices; their be_pid equals this number, and they
    // are skipped below.
    const int own = PQbackendPID(conn);
    while (PGnotify* notice = PQnotifies(conn)) {
        SeenChange change;
        // The order matters: parse_payload fills change, which the search then compares with those
        // already seen.
        if (notice->be_pid != own && parse_payload(notice->extra, change) &&
            std::find(seen.begin(), seen.end(), change) == seen.end())
            seen.push_back(std::move(change));
        // libpq allocates each notice and leaves freeing it to the caller, including those that
        // were skipped.
        PQfreemem(notice);
    }
    return seen;
}

int ChangeFeed::socket(const RecordStore& store) {
    if (!store.is_server() || lost(store)) return -1;
    return PQsocket(store.server_link()->native());
}

bool ChangeFeed::lost(const RecordStore& store) {
    // is_server is tested first, so the server link is used only for a store on a server.
    return store.is_server() && !store.server_link()->alive();
}

}  // namespace tw
