// libpq, loaded on its first call. With it come LDAP, GnuTLS and Kerberos, some 3 MiB resident
// once mapped and relocated; a run on the data file never needs any of them. The program calls
// these functions as declared in libpq-fe.h; each goes through a pointer resolved once.
#include <libpq-fe.h>

#include <QLibrary>
#include <cstdlib>
#include <cstring>

// Every libpq function the program calls.
// clang-format off
#define TW_LIBPQ_FUNCTIONS(X) \
    X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) X(PQconninfoFree) \
    X(PQconninfoParse) X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQfinish) X(PQfname) \
    X(PQfreemem) X(PQftable) X(PQftablecol) X(PQftype) X(PQgetisnull) X(PQgetlength) \
    X(PQgetvalue) X(PQnfields) X(PQntuples) X(PQresultErrorField) X(PQresultStatus) \
    X(PQsetNoticeProcessor) X(PQstatus)
// clang-format on

namespace {

struct Libpq {
    QString problem;  // why it did not load, empty once it did
#define TW_POINTER(name) decltype(&::name) name = nullptr;
    TW_LIBPQ_FUNCTIONS(TW_POINTER)
#undef TW_POINTER
};

// Loaded and resolved once, by whichever thread comes first.
const Libpq& libpq() {
    static const Libpq loaded = [] {
        Libpq l;
        QLibrary library(QStringLiteral("pq"), 5);
        if (!library.load()) {
            l.problem = library.errorString();
            return l;
        }
#define TW_RESOLVE(name)                                                  \
    l.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name)); \
    if (!l.name) l.problem = QStringLiteral("libpq has no %1").arg(QLatin1String(#name));
        TW_LIBPQ_FUNCTIONS(TW_RESOLVE)
#undef TW_RESOLVE
        return l;
    }();
    return loaded;
}

// A function that needs a connection or a result: neither exists unless libpq loaded.
template <typename F>
F loaded(F f, const char* name) {
    if (!f) qFatal("libpq's %s called while libpq is not loaded", name);
    return f;
}

}  // namespace

extern "C" {

// The first call of a run (the server's address is parsed before anything connects): a
// library that does not load is told here, in libpq's own way, as a parse error.
PQconninfoOption* PQconninfoParse(const char* conninfo, char** errmsg) {
    const Libpq& l = libpq();
    if (!l.problem.isEmpty()) {
        if (errmsg) *errmsg = strdup(qPrintable(l.problem));
        return nullptr;
    }
    return l.PQconninfoParse(conninfo, errmsg);
}

// Frees libpq's strings, and the one above when libpq did not load (malloc'ed, as libpq's).
void PQfreemem(void* ptr) {
    const Libpq& l = libpq();
    if (l.PQfreemem)
        l.PQfreemem(ptr);
    else
        std::free(ptr);
}

// A connection attempt without libpq fails as libpq's own does without memory.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values,
                          int expand_dbname) {
    const Libpq& l = libpq();
    return l.PQconnectdbParams ? l.PQconnectdbParams(keywords, values, expand_dbname) : nullptr;
}

#define TW_FORWARD(name, result, params, args) \
    result name params { return loaded(libpq().name, #name) args; }
TW_FORWARD(PQclear, void, (PGresult * res), (res))
TW_FORWARD(PQcmdStatus, char*, (PGresult * res), (res))
TW_FORWARD(PQcmdTuples, char*, (PGresult * res), (res))
TW_FORWARD(PQconninfoFree, void, (PQconninfoOption * options), (options))
TW_FORWARD(PQerrorMessage, char*, (const PGconn* conn), (conn))
TW_FORWARD(PQexec, PGresult*, (PGconn * conn, const char* query), (conn, query))
TW_FORWARD(PQexecParams, PGresult*,
           (PGconn * conn, const char* command, int nParams, const Oid* paramTypes,
            const char* const* paramValues, const int* paramLengths, const int* paramFormats,
            int resultFormat),
           (conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats,
            resultFormat))
TW_FORWARD(PQfinish, void, (PGconn * conn), (conn))
TW_FORWARD(PQfname, char*, (const PGresult* res, int field_num), (res, field_num))
TW_FORWARD(PQftable, Oid, (const PGresult* res, int field_num), (res, field_num))
TW_FORWARD(PQftablecol, int, (const PGresult* res, int field_num), (res, field_num))
TW_FORWARD(PQftype, Oid, (const PGresult* res, int field_num), (res, field_num))
TW_FORWARD(PQgetisnull, int, (const PGresult* res, int tup_num, int field_num),
           (res, tup_num, field_num))
TW_FORWARD(PQgetlength, int, (const PGresult* res, int tup_num, int field_num),
           (res, tup_num, field_num))
TW_FORWARD(PQgetvalue, char*, (const PGresult* res, int tup_num, int field_num),
           (res, tup_num, field_num))
TW_FORWARD(PQnfields, int, (const PGresult* res), (res))
TW_FORWARD(PQntuples, int, (const PGresult* res), (res))
TW_FORWARD(PQresultErrorField, char*, (const PGresult* res, int fieldcode), (res, fieldcode))
TW_FORWARD(PQresultStatus, ExecStatusType, (const PGresult* res), (res))
TW_FORWARD(PQsetNoticeProcessor, PQnoticeProcessor,
           (PGconn * conn, PQnoticeProcessor proc, void* arg), (conn, proc, arg))
TW_FORWARD(PQstatus, ConnStatusType, (const PGconn* conn), (conn))
#undef TW_FORWARD

}  // extern "C"
