/*
 * Hands the schema registry the steps of the books, ledger, payment, pending, gift, contact,
 * diary, recurring and bill import code. Each call pairs a name with a step function, passed
 * uncalled, and some calls add a stage. The calls stand in dependency order: a step that needs a
 * table or column goes below the one that makes it, and the change notices close the list. A step
 * for a new table therefore belongs above that last call.
 */
#include "app/schema_steps.h"

#include "books/books_schema.h"
#include "books/login.h"
#include "books/recycle_bin.h"
#include "contacts/contacts_schema.h"
#include "diary/diary_schema.h"
#include "gifts/gifts_schema.h"
#include "ledger/budget.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_schema.h"
#include "payment/payment_accounts.h"
#include "payment/payment_schema.h"
#include "pending/pending_list.h"
#include "pending/pending_schema.h"
#include "pending/settlement.h"
#include "recurring/recurring.h"
#include "store/change_feed.h"
#include "store/schema.h"
#include "workbook/bill_import.h"

namespace tw {

void register_schema_steps() {
    using S = SchemaStage;
    // The first six calls name a stage: this one alone UntilVersionFile, the next three
    // UntilFirstWelcome, then one ExistingFile and one UntilSecondWelcome.
    register_schema_step(QStringLiteral("payment accounts"), step_payment_accounts,
                         S::UntilVersionFile);
    register_schema_step(QStringLiteral("pending items"), step_pending_items, S::UntilFirstWelcome);
    register_schema_step(QStringLiteral("sharing columns"), step_sharing_columns,
                         S::UntilFirstWelcome);
    register_schema_step(QStringLiteral("gifts"), step_gifts, S::UntilFirstWelcome);
    register_schema_step(QStringLiteral("security questions"), step_security_questions,
                         S::ExistingFile);
    register_schema_step(QStringLiteral("contacts"), step_contacts, S::UntilSecondWelcome);
    // What the windows once made as they first opened, then the later steps.
    register_schema_step(QStringLiteral("diary"), step_diary);
    // Like the diary step above, this call and those below name no stage and take the default one.
    register_schema_step(QStringLiteral("category order"), step_category_order);
    register_schema_step(QStringLiteral("ledger index"), step_ledger_index);
    register_schema_step(QStringLiteral("settlement link"), step_settlement_link);
    register_schema_step(QStringLiteral("login columns"), step_login_columns);
    register_schema_step(QStringLiteral("recurring entries"), step_recurring_entries);
    register_schema_step(QStringLiteral("ledger sort indexes"), step_ledger_sort_indexes);
    register_schema_step(QStringLiteral("bill import"), step_bill_import);
    register_schema_step(QStringLiteral("budgets"), step_budgets);
    register_schema_step(QStringLiteral("recycle bin"), step_recycle_bin);
    // Keep this below the pending items step, because an index can be made only on a table that
    // exists.
    register_schema_step(QStringLiteral("pending sort indexes"), step_pending_sort_indexes);
    register_schema_step(QStringLiteral("cash account name"), step_cash_account_name);
    // Eight steps, one for each kind of record, from entries to recurring ones. They stand below
    // the steps named after those records, so a new kind needs its own row version step after the
    // step that makes its table.
    register_schema_step(QStringLiteral("entry row version"), step_entry_row_version);
    register_schema_step(QStringLiteral("pending row version"), step_pending_row_version);
    register_schema_step(QStringLiteral("gift row version"), step_gift_row_version);
    register_schema_step(QStringLiteral("account row version"), step_account_row_version);
    register_schema_step(QStringLiteral("contact row version"), step_contact_row_version);
    register_schema_step(QStringLiteral("diary row version"), step_diary_row_version);
    register_schema_step(QStringLiteral("category row version"), step_category_row_version);
    register_schema_step(QStringLiteral("recurring row version"), step_recurring_row_version);
    // Last: every table is there by now.
    register_schema_step(QStringLiteral("change notices"), step_change_notices);
}

}  // namespace tw
