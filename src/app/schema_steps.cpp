#include "app/schema_steps.h"

#include "pending/settlement.h"
#include "store/schema.h"

namespace tw {

void register_schema_steps() {
    register_schema_step(QStringLiteral("settlement link"), step_settlement_link);
}

}  // namespace tw
