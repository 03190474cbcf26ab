/*
 * Gives books their own PostgreSQL roles and lets row level security decide which rows a
 * connection may touch. secure_server_books installs the helper tables, SQL functions, grants and
 * policies; most other functions here call what it installed. A session starts at the door, a
 * login that belongs to no book, and log_in_as_book moves it to the book's role and remembers that
 * login. Deletion, password change and view grants look at the remembered login to tell a book's
 * session from the door. books_have_roles chooses between the SQL functions and ordinary
 * statements, so a local data file, an unsecured server and the owner go the plain way.
 */
#include "store/server_books.h"

#include "store/record_store.h"
#include "store/schema.h"
#include "store/server_link.h"
#include "store/store_choice.h"
#include "store/tables.h"

namespace tw {
namespace {

// Compared with QString::size() in add_book_row, which counts UTF-16 units. A character outside
// the basic plane counts as two there, so the check is never looser than the column's limit in
// characters.
constexpr int kNameLimit = 255;  // the book column's text(255)
// As the data file's recovery counts: free tries, then the wait before each further one.
constexpr int kFreeTries = 5;
// Both SQL counters test failures + 1 >= 5: four wrong tries pass without a wait, and the fifth
// sets a wait of 30 seconds. The count is not reset when the wait runs out, so a sixth wrong try
// sets the next 30 seconds at once. A try made during a wait is turned away before it is compared,
// and is not counted.
constexpr int kWaitSeconds = 30;

// The registry's tables as an SQL array of literals (our own constant names, never input).
QString table_array() {
    QStringList names;
    // The quotes are added without escaping, so a table name in the registry must not contain a
    // quote itself.
    for (const TableInfo& t : tables()) names << u'\'' + t.name + u'\'';
    // Names a and b become array['a','b']::text[]. The cast gives the array its type even with no
    // elements, where PostgreSQL could not work it out.
    return QStringLiteral("array[%1]::text[]").arg(names.join(u','));
}

// Everything the server needs, as one list of statements. Names of roles and of the schema
// are the server's to quote (format %I); values are parameters. Every function that runs as
// the owner searches pg_catalog first, then this schema, and never the caller's temporary one.
QStringList security_statements() {
    namespace b = db::books;
    // The numbered markers are filled by QString::arg, while %I, %L and %s carry no digit and stay
    // for the server's format(). Chained arg calls go on with the lowest marker left, so their
    // order matters. The order of statements matters too: PostgreSQL checks the body of an sql
    // function when it is created, so the tables and functions it uses must come earlier in the
    // list. Inside a security definer function current_user is the owner, so these functions ask
    // session_user who is logged in.
    const QString books = b::table;
    QStringList out;
    out << QStringLiteral(
               "create table if not exists tw_book_roles(book citext collate \"C\" primary key, "
               "role_name name not null unique)")
        << QStringLiteral(
               "create table if not exists tw_view_grants(owner citext collate \"C\" not null, "
               "viewer citext collate \"C\" not null, primary key(owner, viewer))")
        // Books whose role awaits its first login, and the wrong passwords typed for it.
        << QStringLiteral(
               "create table if not exists tw_first_logins(book citext collate \"C\" primary "
               "key, failures integer not null default 0, wait_until timestamp)")
        << QStringLiteral(
               "revoke all on tw_book_roles, tw_view_grants, tw_first_logins from public")
        // Roles are cluster-wide: each name holds the database's, so two databases of one
        // cluster never share a role; the book name is folded as its column compares.
        << QStringLiteral(
               "create or replace function tw_books_group() returns name language sql stable "
               "as $f$ select ('tw_' || substr(md5(current_database()), 1, 16) || '_books')::name "
               "$f$")
        << QStringLiteral(
               "create or replace function tw_role_name(book text) returns name language sql "
               "stable as $f$ select ('tw_' || substr(md5(current_database() || '/' || "
               "lower(book collate \"C\")), 1, 24))::name $f$")
        << QStringLiteral(
               "create or replace function tw_book_of(r name) returns citext language sql stable "
               "security definer as $f$ select book from tw_book_roles where role_name = r $f$")
        << QStringLiteral(
               "create or replace function tw_viewable_books(r name) returns setof citext language "
               "sql stable security definer as $f$ select g.owner from tw_view_grants g join "
               "tw_book_roles m on m.book = g.viewer where m.role_name = r $f$")
        << QStringLiteral(
               "create or replace function tw_without_name(list text, book citext) returns text "
               "language sql immutable as $f$ select coalesce(string_agg(n || '|||', '' order by "
               "o), '') from unnest(string_to_array(list, '|||')) with ordinality as u(n, o) "
               "where n <> '' and n::citext <> book $f$")
        << QStringLiteral(
               "create or replace function tw_book_names() returns setof citext language sql "
               "stable security definer as $f$ select name from %1 order by id $f$")
               .arg(books)
        << QStringLiteral(
               "create or replace function tw_add_book(book text, pass text, verifier text) "
               "returns void language plpgsql security definer as $f$\n"
               "declare r name := tw_role_name(book); g name := tw_books_group();\n"
               "begin\n"
               "  if verifier is null or verifier not like 'SCRAM-SHA-256$%' then\n"
               "    raise exception 'a password reaches the server as a SCRAM verifier only';\n"
               "  end if;\n"
               "  if exists (select from %1 where name = book::citext) then\n"
               "    raise exception using errcode = 'unique_violation', message = 'book exists';\n"
               "  end if;\n"
               "  if exists (select from pg_roles where rolname = r) then\n"
               "    if exists (select from tw_book_roles where role_name = r)\n"
               "       or not pg_has_role(r, g, 'member') then\n"
               "      raise exception 'role % is taken', r;\n"
               "    end if;\n"
               "    execute format('drop role %I', r);\n"
               "  end if;\n"
               "  execute format('create role %I login password %L in role %I', r, verifier, g);\n"
               "  insert into tw_book_roles values (book, r);\n"
               "  insert into %1(name, pass, gx, wk) values (book, pass, '', '');\n"
               "end $f$")
               .arg(books)
        << QStringLiteral(
               "create or replace function tw_drop_own_book() returns void language plpgsql "
               "security definer as $f$\n"
               "declare b citext := tw_book_of(session_user); t text;\n"
               "begin\n"
               "  if b is null then raise exception 'not a book''s login'; end if;\n"
               "  foreach t in array %2 loop\n"
               "    continue when to_regclass(t) is null;\n"
               "    execute format('delete from %I where name = $1', t) using b;\n"
               "  end loop;\n"
               "  delete from tw_view_grants where owner = b or viewer = b;\n"
               "  delete from tw_first_logins where book = b;\n"
               "  update %1 set gx = tw_without_name(gx, b), wk = tw_without_name(wk, b)\n"
               "    where gx <> tw_without_name(gx, b) or wk <> tw_without_name(wk, b);\n"
               "  delete from tw_book_roles where book = b;\n"
               "  execute format('alter role %I nologin', session_user);\n"
               "end $f$")
               .arg(books, table_array())
        // The roles of deleted books: a role cannot drop itself, so the door does it after.
        << QStringLiteral(
               "create or replace function tw_drop_orphan_roles() returns void language plpgsql "
               "security definer as $f$\n"
               "declare r name;\n"
               "begin\n"
               "  for r in select m.rolname from pg_roles m join pg_auth_members a on a.member = "
               "m.oid join pg_roles g on g.oid = a.roleid where g.rolname = tw_books_group() and "
               "not exists (select from tw_book_roles k where k.role_name = m.rolname) loop\n"
               "    execute format('drop role %I', r);\n"
               "  end loop;\n"
               "end $f$")
        << QStringLiteral(
               "create or replace function tw_set_view_grant(who text, granted boolean) returns "
               "void language plpgsql security definer as $f$\n"
               "declare me citext := tw_book_of(session_user);\n"
               "begin\n"
               "  if me is null then raise exception 'not a book''s login'; end if;\n"
               "  if who::citext = me or not exists (select from %1 where name = who::citext) "
               "then return; end if;\n"
               "  if granted then\n"
               "    insert into tw_view_grants values (me, who) on conflict do nothing;\n"
               "    update %1 set gx = me || '|||' || gx where name = who::citext\n"
               "      and gx = tw_without_name(gx, me);\n"
               "  else\n"
               "    delete from tw_view_grants where owner = me and viewer = who::citext;\n"
               "    update %1 set gx = tw_without_name(gx, me) where name = who::citext\n"
               "      and gx <> tw_without_name(gx, me);\n"
               "  end if;\n"
               "end $f$")
               .arg(books)
        << QStringLiteral(
               "create or replace function tw_granted_viewers() returns setof citext language "
               "sql stable security definer as $f$ select viewer from tw_view_grants where owner "
               "= tw_book_of(session_user) $f$")
        << QStringLiteral(
               "create or replace function tw_set_own_password(verifier text) returns void "
               "language plpgsql security definer as $f$\n"
               "begin\n"
               "  if tw_book_of(session_user) is null then raise exception 'not a book''s "
               "login'; end if;\n"
               "  if verifier is null or verifier not like 'SCRAM-SHA-256$%' then\n"
               "    raise exception 'a password reaches the server as a SCRAM verifier only';\n"
               "  end if;\n"
               "  execute format('alter role %I password %L', session_user, verifier);\n"
               "end $f$");
    // Books that came without a role (copied in by the owner, or there before the server was
    // secured) get one that cannot log in yet: the server has no verifier of their password.
    // At the first login the door hands over the stored form the program computed from the
    // password (the door is given its parameters and salt, never its hash part) with a
    // verifier; the server compares it with the row's and only then lets the role log in.
    out << QStringLiteral(
               "create or replace function tw_adopt_roleless_books() returns integer language "
               "plpgsql as $f$\n"
               "declare b citext; r name; g name := tw_books_group(); n integer := 0;\n"
               "begin\n"
               "  for b in select k.name from %1 k where not exists (select from tw_book_roles m "
               "where m.book = k.name) order by k.id loop\n"
               "    r := tw_role_name(b);\n"
               "    if exists (select from pg_roles where rolname = r) then\n"
               "      if exists (select from tw_book_roles where role_name = r)\n"
               "         or not pg_has_role(r, g, 'member') then\n"
               "        raise exception 'role % is taken', r;\n"
               "      end if;\n"
               "      execute format('drop role %I', r);\n"
               "    end if;\n"
               "    execute format('create role %I nologin password null in role %I', r, g);\n"
               "    insert into tw_book_roles values (b, r);\n"
               "    insert into tw_first_logins(book) values (b) on conflict do nothing;\n"
               "    n := n + 1;\n"
               "  end loop;\n"
               "  return n;\n"
               "end $f$")
               .arg(books)
        << QStringLiteral(
               "create or replace function tw_first_login_parameters(who text) returns "
               "table(parameters text, hash_chars integer) language sql stable security definer "
               "as $f$ select case when p ~* '^[0-9a-f]{32}$' then '' else substring(p from "
               "'^(.*\\$)[^$]*$') end, case when p ~* '^[0-9a-f]{32}$' then 0 else "
               "length(substring(p from '\\$([^$]*)$')) end from (select k.%2::text as p from %1 "
               "k join tw_first_logins f on f.book = k.name join tw_book_roles m on m.book = "
               "k.name "
               "join pg_roles o on o.rolname = m.role_name and not o.rolcanlogin where k.name = "
               "who::citext order by k.id limit 1) s where p ~* '^[0-9a-f]{32}$' or p ~ "
               "'^\\$argon2id?\\$v=[0-9]+\\$m=[0-9]+,t=[0-9]+,p=[0-9]+\\$[A-Za-z0-9+/"
               "]+\\$[A-Za-z0-9+/]+$'"
               " $f$")
               .arg(books, b::password)
        << QStringLiteral(
               "create or replace function tw_first_login(who text, stored text, verifier text) "
               "returns integer language plpgsql security definer as $f$\n"
               "declare f record; kept text; r name := tw_role_name(who); ok boolean;\n"
               "begin\n"
               "  if verifier is null or verifier !~ "
               "'^SCRAM-SHA-256\\$[0-9]+:[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then\n"
               "    raise exception 'a password reaches the server as a SCRAM verifier only';\n"
               "  end if;\n"
               "  select failures, wait_until into f from tw_first_logins where book = "
               "who::citext for update;\n"
               // A book that has its login already is never touched here.
               "  if not found or not exists (select from tw_book_roles m join pg_roles o on "
               "o.rolname = m.role_name where m.book = who::citext and m.role_name = r and not "
               "o.rolcanlogin) then\n"
               "    return -1;\n"
               "  end if;\n"
               "  if f.wait_until > localtimestamp then\n"
               "    return greatest(1, ceil(extract(epoch from f.wait_until - "
               "localtimestamp))::integer);\n"
               "  end if;\n"
               "  select k.%2::text into kept from %1 k where k.name = who::citext order by k.id "
               "limit 1;\n"
               "  ok := stored is not null and kept is not null and case when kept ~* "
               "'^[0-9a-f]{32}$' then lower(stored) = lower(kept) else stored = kept end;\n"
               "  if not ok then\n"
               "    update tw_first_logins set failures = failures + 1, wait_until = case when "
               "failures + 1 >= %3 then localtimestamp(0) + interval '%4 seconds' end where book "
               "= who::citext;\n"
               "    return -1;\n"
               "  end if;\n"
               "  execute format('alter role %I login password %L', r, verifier);\n"
               "  delete from tw_first_logins where book = who::citext;\n"
               "  return 0;\n"
               "end $f$")
               .arg(books, b::password)
               .arg(kFreeTries)
               .arg(kWaitSeconds);
    // Recovery: the answers are kept as bcrypt of the proof the program makes of each (the
    // answer itself never reaches the server); wrong answers are counted in the book's row,
    // and from the fifth in a row each try waits; a right one sets the new password.
    out << QStringLiteral(
               "create or replace function tw_answer_hash(proof text) returns text language sql "
               "volatile as $f$ select crypt(proof, gen_salt('bf', 8)) $f$")
        << QStringLiteral(
               "create or replace function tw_recovery_questions(book text) returns table(q1 "
               "text, q2 text) language sql stable security definer as $f$ select %1::text, "
               "%2::text from %3 where name = book::citext order by id limit 1 $f$")
               .arg(db::security::question1, db::security::question2, db::security::table)
        << QStringLiteral(
               "create or replace function tw_recover(book text, question integer, proof text, "
               "new_pass text, verifier text) returns integer language plpgsql security definer as "
               "$f$\n"
               "declare b record; kept text; ok boolean; until timestamp;\n"
               "begin\n"
               "  select id, %4 as failures, %5 as wait_until into b from %1\n"
               "    where name = book::citext order by id limit 1;\n"
               "  if not found then return -1; end if;\n"
               "  if coalesce(b.wait_until, '') <> '' then\n"
               "    until := b.wait_until::timestamp;\n"
               "    if until > localtimestamp(0) then\n"
               "      return greatest(1, ceil(extract(epoch from until - "
               "localtimestamp))::integer);\n"
               "    end if;\n"
               "  end if;\n"
               "  select case when question = 1 then %6 else %7 end into kept from %2\n"
               "    where name = book::citext order by id limit 1;\n"
               "  ok := kept like '$2_$%' and proof is not null and crypt(proof, kept) = kept;\n"
               "  if not ok then\n"
               "    update %1 set %4 = coalesce(%4, 0) + 1, %5 = case when coalesce(%4, 0) + 1 "
               ">= %8 then to_char(localtimestamp(0) + interval '%9 seconds', 'YYYY-MM-DD "
               "HH24:MI:SS') else '' end where id = b.id;\n"
               "    return -1;\n"
               "  end if;\n"
               "  if verifier is not null then\n"
               "    if verifier not like 'SCRAM-SHA-256$%' then\n"
               "      raise exception 'a password reaches the server as a SCRAM verifier only';\n"
               "    end if;\n"
               "    execute format('alter role %I password %L', tw_role_name(book), verifier);\n"
               "    update %1 set %3 = new_pass, %10 = '' where id = b.id;\n"
               "  end if;\n"
               "  update %1 set %4 = 0, %5 = '' where id = b.id;\n"
               "  return 0;\n"
               "end $f$")
               .arg(books, db::security::table, b::password, b::recovery_failures,
                    b::recovery_wait_until, db::security::answer1, db::security::answer2)
               .arg(kFreeTries)
               .arg(kWaitSeconds)
               .arg(b::remembered_login);
    // The grants a data file's gx lists held before the server kept its own.
    out << QStringLiteral(
               "insert into tw_view_grants select distinct n::citext, c.name from %1 c, "
               "unnest(string_to_array(c.gx, '|||')) n where n <> '' and exists (select from %1 "
               "o where o.name = n::citext) and n::citext <> c.name on conflict do nothing")
               .arg(books);
    // Who may call what; the search path of every function of ours; the books' group, its
    // grants and the policies of each table.
    out << QStringLiteral(
               "do $d$\n"
               "declare f regprocedure; t text; g name := tw_books_group();\n"
               "  own text := 'name = (select tw_book_of(current_user))';\n"
               "begin\n"
               "  if not exists (select from pg_roles where rolname = g) then\n"
               "    execute format('create role %I nologin', g);\n"
               "  end if;\n"
               "  for f in select p.oid from pg_proc p where p.proname like 'tw\\_%' and "
               "p.pronamespace = current_schema()::regnamespace loop\n"
               "    execute format('alter function %s set search_path = pg_catalog, %I, pg_temp', "
               "f, current_schema());\n"
               "    execute format('revoke all on function %s from public', f);\n"
               "    execute format('grant execute on function %s to %I', f, g);\n"
               "  end loop;\n"
               "  grant execute on function tw_book_names(), tw_role_name(text), "
               "tw_add_book(text, text, text), tw_drop_orphan_roles(), "
               "tw_recovery_questions(text), "
               "tw_recover(text, integer, text, text, text), tw_first_login_parameters(text), "
               "tw_first_login(text, text, text) to public;\n"
               "  execute format('revoke all on function tw_adopt_roleless_books() from %I', g);\n"
               "  execute format('grant usage on schema %I to %I', current_schema(), g);\n"
               "  execute format('grant usage, select, update on all sequences in schema %I to "
               "%I', current_schema(), g);\n"
               "  foreach t in array %2 loop\n"
               "    continue when to_regclass(t) is null;\n"
               "    execute format('alter table %I enable row level security', t);\n"
               "    execute format('drop policy if exists tw_own on %I', t);\n"
               "    execute format('drop policy if exists tw_shared on %I', t);\n"
               "    execute format('revoke all on %I from %I', t, g);\n"
               "    if t = '%1' then\n"
               "      execute format('grant select on %I to %I', t, g);\n"
               "      execute format('grant update (%3, %4, %5) on %I to %I', t, g);\n"
               "    else\n"
               "      execute format('grant select, insert, update, delete on %I to %I', t, g);\n"
               "    end if;\n"
               "    execute format('create policy tw_own on %I to %I using (%s) with check (%s)',"
               " t, g, own, own);\n"
               "    if t not in ('%1', '%6') then\n"
               "      execute format('create policy tw_shared on %I for select to %I using (name "
               "in (select tw_viewable_books(current_user)))', t, g);\n"
               "    end if;\n"
               "  end loop;\n"
               "end $d$")
               .arg(books, table_array(), b::password, b::viewing, b::remembered_login,
                    db::security::table);
    // Has to follow the block above, which creates the books' group: the new roles are made as
    // members of it. The function is not security definer, so it needs a caller who may create
    // roles. A book that already has a row in tw_book_roles is passed over, so a second run finds
    // nothing to do and returns 0.
    out << QStringLiteral("select tw_adopt_roleless_books()");
    // The list may be run again on a secured server: tables are created if absent, functions
    // replaced, policies dropped before they are created, and inserts skip what is there. A new
    // statement has to keep to this.
    return out;
}

}  // namespace

// Installs or refreshes the whole setup, and does nothing for a local data file. PostgreSQL's
// create role, create function and create policy are transactional, so a failing statement undoes
// the ones before it. Other sessions also never see the moment when execute has been revoked from
// public and not yet granted again. The login used must be allowed to create extensions and roles
// and to alter the tables.
Result secure_server_books(RecordStore& store) {
    if (!store.is_server()) return {};
    return in_transaction(store, [&]() -> Result {
        // The extensions come first because the statements depend on them: citext is the type of
        // the book columns and gives names that differ only in case the same key, and pgcrypto
        // supplies crypt and gen_salt for the recovery answers.
        for (const char* extension : {"citext", "pgcrypto"})
            if (Result r = store.execute(QStringLiteral("create extension if not exists ") +
                                         QLatin1StringView(extension));
                !r)
                return r;
        // Runs in list order and stops at the first failure, whose error goes back to the caller.
        for (const QString& sql : security_statements())
            if (Result r = store.execute(sql); !r) return r;
        return {};
    });
}

// Tells whether this connection must go through the SQL functions. That takes three things:
// tw_book_names exists, the current user is no superuser, and it is not a member of the role that
// owns the books table. On a secured server a book's role therefore gets true and the owner false;
// on a server without the functions the answer is false for everyone.
Result books_have_roles(RecordStore& store, bool& roles) {
    roles = false;
    if (!store.is_server()) return {};
    // The owner (and a superuser) sees every row anyway: it logs in as itself.
    Query q(
        store,
        QStringLiteral("select to_regproc('tw_book_names') is not null and not (select rolsuper "
                       "from pg_roles where rolname = current_user) and not pg_has_role("
                       "current_user, (select relowner from pg_class where oid = "
                       "to_regclass(?)), 'member')"),
        {QString(db::books::table)});
    // A failed query leaves roles false, which also means "use the plain statements". Callers
    // therefore have to test the Result before they act on roles.
    if (q.next()) roles = q.integer(0) != 0;
    return q.status();
}

// Asks the server for the role's name, since it is derived there from the database name and the
// lower-cased book name: tw_ and 24 hexadecimal digits, 27 characters in all, well inside
// PostgreSQL's 63-byte limit for names. Names that differ only in case give the same role. The
// book need not exist, so a name coming back proves nothing about it. For a local data file the
// role stays empty and the call succeeds.
Result book_role(RecordStore& store, const QString& book, QString& role) {
    role.clear();
    if (!store.is_server()) return {};
    Query q(store, QStringLiteral("select tw_role_name(?)"), {book});
    if (q.next()) role = q.text(0);
    return q.status();
}

// Lists the books in order of id on both paths. With roles a plain select would not do, because
// the policy on the books table shows a role its own row and nothing else; tw_book_names runs as
// the owner and is open to public, so the list can be read before anyone has logged in.
Result read_book_names(RecordStore& store, QStringList& names) {
    names.clear();
    bool roles = false;
    if (Result r = books_have_roles(store, roles); !r) return r;
    Query q(store, roles ? QStringLiteral("select tw_book_names()")
                         : QStringLiteral("select %1 from %2 order by %3")
                               .arg(db::books::book, db::books::table, db::books::id));
    while (q.next()) names << q.text(0);
    return q.status();
}

// Moves the store from the door to the book's role. The password is checked by the server when the
// connection is made, not by comparing a stored hash here. The parameter refused separates a
// rejected login from other failures, such as a server that cannot be reached.
Result log_in_as_book(RecordStore& store, const QString& book, const QString& password,
                      bool& refused) {
    refused = false;
    // Forgets an earlier book's login first, so that none is remembered while this one is tried or
    // after it has failed.
    log_out_of_book();
    if (Result r = store.connect(); !r) return r;
    bool roles = false;
    // Without roles this returns success although the password has not been looked at. The caller
    // must not take that success as proof of the password.
    if (Result r = books_have_roles(store, roles); !r || !roles) return r;
    ServerLogin login;
    if (Result r = book_role(store, book, login.user); !r) return r;
    login.password = password;
    if (Result r = store.connect_server(server_url(), login); !r) {
        // The refusal is recognised by its text within the error. It is read before the reconnect
        // below, and r still holds the first error when it is returned, whatever the reconnect
        // does.
        refused = r.error().contains(kLoginRefusedText);
        (void)store.connect();  // back at the door; a failure there shows at the next step
        return r;
    }
    // Remembered only once the connection as the role has succeeded. From here on server_login()
    // is not empty, which is how the functions below know that a book is logged in.
    set_server_login(login);
    return {};
}

// Asks whether the book's role still waits for its first login, and in what form its password is
// stored. The server returns a row only if the book is listed in tw_first_logins, its role cannot
// log in yet and the stored value has one of two known forms. Otherwise there is no row, and first
// stays as it was reset, with success.
Result read_first_login(RecordStore& store, const QString& book, FirstLogin& first) {
    first = {};
    bool roles = false;
    if (Result r = books_have_roles(store, roles); !r || !roles) return r;
    Query q(store,
            QStringLiteral("select parameters, hash_chars from tw_first_login_parameters(?)"),
            {book});
    if (q.next()) {
        first.awaited = true;
        first.parameters = q.text(0);
        // For a stored value of 32 hexadecimal digits, parameters is empty and hash_chars is 0.
        // For an argon2 string, parameters runs up to and including the last $ and hash_chars is
        // the length of what follows: $argon2id$v=19$m=65536,t=3,p=4$c2FsdA$aGFzaA gives
        // everything up to the $ after c2FsdA, and 6.
        first.hash_chars = int(q.integer(1));
    }
    return q.status();
}

// Offers the server the stored form worked out from the typed password, together with a verifier
// for the role. An outcome of 0 means the forms agreed and the role can now log in; -1 means
// refused, or that no first login is awaited; a positive number is the seconds still to wait,
// rounded up, so 12.4 seconds gives 13. The server locks the book's row in tw_first_logins, so
// simultaneous tries are counted one after another. The store stays at the door: log_in_as_book
// still has to follow.
Result take_first_login(RecordStore& store, const QString& book, const QString& stored,
                        const QString& password, int& outcome) {
    // Set before anything can fail, so an error or a missing row never reads as 0, which would
    // mean success.
    outcome = -1;
    QString role, verifier;
    if (Result r = book_role(store, book, role); !r) return r;
    // tw_first_login raises an error for anything not shaped like a SCRAM-SHA-256 verifier, so a
    // plain password cannot be passed in its place.
    if (Result r = store.server_password_verifier(password, role, verifier); !r) return r;
    Query q(store, QStringLiteral("select tw_first_login(?,?,?)"), {book, stored, verifier});
    if (q.next()) outcome = int(q.integer(0));
    return q.status();
}

// Gives roles to books whose rows arrived after the server was secured, for instance copied in.
// Execute on the function is taken from public and from the books' group, so this call is for the
// owner's connection and not for the door or a book.
Result give_roleless_books_roles(RecordStore& store) {
    if (!store.is_server()) return {};
    {
        // The function is missing on a server that has not been secured; that counts as nothing to
        // do, not as an error. The block ends this query before the next statement runs.
        Query q(store, QStringLiteral("select to_regproc('tw_adopt_roleless_books') is not null"));
        if (!q.next()) return q.status();
        if (q.integer(0) == 0) return {};
    }
    return store.execute(QStringLiteral("select tw_adopt_roleless_books()"));
}

// Clears the remembered login and does not reconnect any store. Both callers in this code follow
// it with store.connect() to get back to the door.
void log_out_of_book() {
    if (uses_server()) set_server_login({});
}

// Adds a book and lets fill write its first rows, in one of two ways. Without roles, the row and
// fill share one transaction on the given store. With roles, tw_add_book makes the role and the
// row, and fill then runs over a second connection logged in as the new book. That connection can
// log in only after the role is committed, so this function must not be called inside an open
// transaction on a server with roles. The new book is not remembered as logged in.
Result add_book_row(RecordStore& store, const QString& book, const QString& password,
                    const QString& password_hash, const std::function<Result(RecordStore&)>& fill) {
    bool roles = false;
    if (Result r = books_have_roles(store, roles); !r) return r;
    if (!roles) {
        return in_transaction(store, [&]() -> Result {
            RecordSet rs;
            rs.bind(store);
            // The condition 1=0 matches no row: the record set is opened for its columns, just to
            // add to it.
            if (Result r = rs.open(QStringLiteral("%1 where 1=0").arg(db::books::table)); !r)
                return r;
            rs.add_new();
            rs.write_text(db::books::book, book);
            rs.write_text(db::books::password, password_hash);
            if (Result r = rs.update(); !r) return r;
            // fill must write through the store it is handed and not one it captured, since with
            // roles that store is a different connection.
            return fill(store);
        });
    }
    // The row is written by the server's function, past the record set's checks.
    if (book.size() > kNameLimit)
        return Result::failure(QStringLiteral("内容太长：最多%1个字符。").arg(kNameLimit));
    QString role, verifier;
    if (Result r = book_role(store, book, role); !r) return r;
    if (Result r = store.server_password_verifier(password, role, verifier); !r) return r;
    // The function does its work as one statement, so role and row appear together or not at all.
    // It raises unique_violation if the book exists, ignoring case, and drops a role left over
    // from a deleted book before making the new one. It sets gx and wk to empty strings and not
    // null, because joining a name to null would give null.
    if (Result r = store.execute(QStringLiteral("select tw_add_book(?,?,?)"),
                                 {book, password_hash, verifier});
        !r)
        return r;
    // Only the book itself may write its rows.
    RecordStore own;
    if (Result r = own.connect_server(server_url(), {role, password}); !r) return r;
    // The result is kept in a variable so that the connection can be closed and the role's server
    // connection released whether or not fill succeeded.
    const Result filled = in_transaction(own, [&] { return fill(own); });
    own.close();
    RecordStore::release_server(server_url(), role);
    return filled;
}

// With roles, logging in takes the password itself, because the server checks it when the
// connection is made; so remembered logins are possible only without roles.
Result remembered_logins_possible(RecordStore& store, bool& possible) {
    bool roles = false;
    const Result r = books_have_roles(store, roles);
    // After a failed query roles is false and possible comes out true, so the Result has to be
    // checked first.
    possible = !roles;
    return r;
}

// Deletes a book's rows, in one of two ways. When a book is logged in, the server's function
// deletes whichever book the session belongs to, so the caller must pass that same book; lists is
// not called, because the function takes the name out of the other books' gx and wk itself.
// Otherwise the tables are cleared one by one on the given store and lists is called for the rest.
Result delete_book_rows(RecordStore& store, const QString& book,
                        const std::function<Result()>& lists) {
    if (store.is_server() && !server_login().empty()) {
        // Besides the rows, this removes the book's entry in tw_book_roles and bars its role from
        // logging in. The missing entry is what marks the role as an orphan for the last step.
        if (Result r = store.execute(QStringLiteral("select tw_drop_own_book()")); !r) return r;
        // The role goes from the door: a role cannot drop itself.
        const QString user = server_login().user;
        log_out_of_book();
        RecordStore::release_server(server_url(), user);
        if (Result r = store.connect(); !r) return r;
        // Drops every role in the books' group that has no entry in tw_book_roles, so it also
        // clears up one left by an earlier deletion that stopped before this point. If it fails,
        // the book's rows are already gone and its role can no longer log in.
        return store.execute(QStringLiteral("select tw_drop_orphan_roles()"));
    }
    return in_transaction(store, [&]() -> Result {
        for (const TableInfo& table : tables()) {
            bool exists = false;
            if (Result r = table_exists(store, table.name, exists); !r) return r;
            // A table in the registry may be absent from this store; deleting from it would fail
            // and undo the whole transaction.
            if (!exists) continue;
            if (Result r = store.execute(
                    QStringLiteral("delete from %1 where %2=?").arg(table.name, table.book_column),
                    {book});
                !r)
                return r;
        }
        // Runs last and inside the same transaction, so if it fails the deleted rows come back.
        return lists();
    });
}

// Changes the password of the role that is logged in, and does nothing with success at the door or
// for a local data file. tw_set_own_password acts on session_user, so book has to be the logged-in
// one: it serves only to find the role for the verifier. The hash in the books table and the
// remembered login are not touched here.
Result set_book_role_password(RecordStore& store, const QString& book, const QString& password) {
    if (!store.is_server() || server_login().empty()) return {};
    QString role, verifier;
    if (Result r = book_role(store, book, role); !r) return r;
    if (Result r = store.server_password_verifier(password, role, verifier); !r) return r;
    return store.execute(QStringLiteral("select tw_set_own_password(?)"), {verifier});
}

// Puts a changed password into the remembered login, keeping its user, so that later connections
// use the new one. Nothing is checked with the server, so call it only once the server has
// accepted the change.
void keep_book_password(const QString& password) {
    if (server_login().empty()) return;
    ServerLogin login = server_login();
    login.password = password;
    set_server_login(login);
}

// Reads whom the logged-in book lets see its rows. tw_granted_viewers takes the owner from the
// session, so no book name is passed.
Result read_view_grants(RecordStore& store, ViewGrants& grants) {
    grants = {};
    if (!store.is_server() || server_login().empty()) return {};
    // Separates two kinds of empty list: with this set, no viewers means nobody has been granted a
    // view; without it, the server was not asked at all.
    grants.kept_by_server = true;
    Query q(store, QStringLiteral("select tw_granted_viewers()"));
    while (q.next()) grants.viewers << q.text(0);
    return q.status();
}

// Hashes the proof of a recovery answer with bcrypt under a new random salt, so the same proof
// gives a different hash each time. Two hashes cannot be compared with each other; tw_recover
// hashes the proof again with the kept value as salt. The function is granted to the books' group
// and not to public, so a book has to be logged in.
Result server_answer_hash(RecordStore& store, const QString& proof, QString& hash) {
    hash.clear();
    Query q(store, QStringLiteral("select tw_answer_hash(?)"), {proof});
    if (q.next()) hash = q.text(0);
    return q.status();
}

// Works from the door, since someone who has forgotten a password cannot log in. If there is no
// row, found is false and both question strings keep whatever the caller had in them.
Result server_recovery_questions(RecordStore& store, const QString& book, bool& found,
                                 QString& question1, QString& question2) {
    found = false;
    Query q(store, QStringLiteral("select q1, q2 from tw_recovery_questions(?)"), {book});
    if (q.next()) {
        found = true;
        question1 = q.text(0);
        question2 = q.text(1);
    }
    return q.status();
}

// Checks one recovery answer and, if a new password is given, sets it in the same call. The
// outcome is 0 for a right answer, -1 for a wrong one or an unknown book, and otherwise the
// seconds to wait. After a fifth wrong answer in a row, a try made 10 seconds later gets about 20
// back, and its proof is not looked at. A right answer sets the count back to 0. Question 1
// selects the first answer, any other number the second.
Result server_recovery_check(RecordStore& store, const QString& book, int question,
                             const QString& proof, const QString& new_password,
                             const QString& new_hash, int& outcome) {
    outcome = -1;
    QVariant verifier;  // null: the answer is checked, nothing is set
    // An empty new password leaves the verifier null, and tw_recover then ignores new_hash as
    // well. With a verifier it changes the role's password and the hash in the book's row
    // together, so the two cannot drift apart, and it empties the remembered login.
    if (!new_password.isEmpty()) {
        QString role, made;
        if (Result r = book_role(store, book, role); !r) return r;
        if (Result r = store.server_password_verifier(new_password, role, made); !r) return r;
        verifier = made;
    }
    Query q(store, QStringLiteral("select tw_recover(?,?,?,?,?)"),
            {book, question, proof, new_hash, verifier});
    if (q.next()) outcome = int(q.integer(0));
    return q.status();
}

// Grants or withdraws the right of viewer to read the logged-in book's rows. The server changes
// both tw_view_grants, which the read policy uses, and the viewer's gx list: if Ann grants Bob a
// view, his gx goes from cy||| to Ann|||cy||| and back on withdrawal. Granting twice adds nothing.
// A viewer who is the book itself or does not exist is passed over silently, so success does not
// prove that a grant was made; a session that is no book's login gets an error.
Result set_view_grant(RecordStore& store, const QString& viewer, bool granted) {
    return store.execute(QStringLiteral("select tw_set_view_grant(?,?)"), {viewer, granted});
}

}  // namespace tw
