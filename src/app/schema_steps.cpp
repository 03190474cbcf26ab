#include "app/schema_steps.h"

#include "books/login.h"
#include "books/recycle_bin.h"
#include "pending/settlement.h"
#include "recurring/recurring.h"
#include "store/schema.h"

namespace tw {

void register_schema_steps() {
    register_schema_step(QStringLiteral("settlement link"), step_settlement_link);
    register_schema_step(QStringLiteral("login columns"), step_login_columns);
    register_schema_step(QStringLiteral("recurring entries"), step_recurring_entries);
    register_schema_step(QStringLiteral("recycle bin"), step_recycle_bin);
}

}  // namespace tw
