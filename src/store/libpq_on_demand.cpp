// libpq, loaded on its first call. With it come LDAP, GnuTLS and Kerberos, some 3 MiB resident
// once mapped and relocated; a run on the data file never needs any of them. The program calls
// these functions as declared in libpq-fe.h; each goes through a pointer resolved once.
#include "store/libpq_on_demand.h"

#include <libpq-fe.h>

#include <QLibrary>
#include <cstdlib>
#include <cstring>

// Every libpq function the program calls.
// clang-format off
#define TW_LIBPQ_FUNCTIONS(X) \
    X(PQbackendPID) X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectdbParams) \
    X(PQconninfoFree) X(PQconninfoParse) X(PQconsumeInput) X(PQencryptPasswordConn) \
    X(PQerrorMessage) X(PQexec) X(PQexecParams) X(PQexecPrepared) X(PQfinish) X(PQfname) \
    X(PQfreemem) X(PQftable) X(PQftablecol) X(PQftype) X(PQgetisnull) X(PQgetlength) \
    X(PQgetvalue) X(PQisBusy) X(PQnfields) X(PQnotifies) X(PQntuples) X(PQprepare) X(PQreset) \
    X(PQresultErrorField) X(PQresultStatus) X(PQsetNoticeProcessor) X(PQsocket) X(PQstatus) \
    X(PQtransactionStatus)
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

void* tw_libpq_function(const char* name) {
    if (!libpq().problem.isEmpty()) return nullptr;
    QLibrary library(QStringLiteral("pq"), 5);  // the one loaded above, never unloaded
    return reinterpret_cast<void*>(library.resolve(name));
}

#define TW_FORWARD(name, result, params, args) \
    result name params { return loaded(libpq().name, #name) args; }
// The statements' way to the server: weak, so that a test's worker that counts statements can
// put its own in front (it finds these through tw_libpq_function).
#define TW_FORWARD_WEAK(name, result, params, args) \
    __attribute__((weak)) TW_FORWARD(name, result, params, args)
TW_FORWARD(PQbackendPID, int, (const PGconn* conn), (conn))
TW_FORWARD(PQconsumeInput, int, (PGconn * conn), (conn))
TW_FORWARD(PQencryptPasswordConn, char*,
           (PGconn * conn, const char* passwd, const char* user, const char* algorithm),
           (conn, passwd, user, algorithm))
TW_FORWARD_WEAK(PQexecPrepared, PGresult*,
                (PGconn * conn, const char* stmtName, int nParams, const char* const* paramValues,
                 const int* paramLengths, const int* paramFormats, int resultFormat),
                (conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat))
TW_FORWARD(PQisBusy, int, (PGconn * conn), (conn))
TW_FORWARD(PQnotifies, PGnotify*, (PGconn * conn), (conn))
TW_FORWARD(PQprepare, PGresult*,
           (PGconn * conn, const char* stmtName, const char* query, int nParams,
            const Oid* paramTypes),
           (conn, stmtName, query, nParams, paramTypes))
TW_FORWARD(PQreset, void, (PGconn * conn), (conn))
TW_FORWARD(PQsocket, int, (const PGconn* conn), (conn))
TW_FORWARD(PQtransactionStatus, PGTransactionStatusType, (const PGconn* conn), (conn))
TW_FORWARD(PQclear, void, (PGresult * res), (res))
TW_FORWARD(PQcmdStatus, char*, (PGresult * res), (res))
TW_FORWARD(PQcmdTuples, char*, (PGresult * res), (res))
TW_FORWARD(PQconninfoFree, void, (PQconninfoOption * options), (options))
TW_FORWARD(PQerrorMessage, char*, (const PGconn* conn), (conn))
TW_FORWARD_WEAK(PQexec, PGresult*, (PGconn * conn, const char* query), (conn, query))
TW_FORWARD_WEAK(PQexecParams, PGresult*,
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
#undef TW_FORWARD_WEAK
#undef TW_FORWARD

}  // extern "C"
