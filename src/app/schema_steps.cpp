#include "app/schema_steps.h"

#include "books/login.h"
#include "books/recycle_bin.h"
#include "ledger/budget.h"
#include "ledger/ledger_list.h"
#include "payment/payment_accounts.h"
#include "pending/pending_list.h"
#include "pending/settlement.h"
#include "recurring/recurring.h"
#include "store/schema.h"
#include "workbook/bill_import.h"

namespace tw {

void register_schema_steps() {
    register_schema_step(QStringLiteral("settlement link"), step_settlement_link);
    register_schema_step(QStringLiteral("login columns"), step_login_columns);
    register_schema_step(QStringLiteral("recurring entries"), step_recurring_entries);
    register_schema_step(QStringLiteral("ledger sort indexes"), step_ledger_sort_indexes);
    register_schema_step(QStringLiteral("bill import"), step_bill_import);
    register_schema_step(QStringLiteral("budgets"), step_budgets);
    register_schema_step(QStringLiteral("recycle bin"), step_recycle_bin);
    register_schema_step(QStringLiteral("pending sort indexes"), step_pending_sort_indexes);
    register_schema_step(QStringLiteral("cash account name"), step_cash_account_name);
}

}  // namespace tw
