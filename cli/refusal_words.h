#pragma once

#include <string_view>

#include "refusal.h"

namespace rescase::cli {

// The reason in plain English words, for standard error.
std::string_view describe(RefusalReason reason);

// The reason's stable name in the JSON report, for scripts.
std::string_view reasonCode(RefusalReason reason);

}  // namespace rescase::cli
