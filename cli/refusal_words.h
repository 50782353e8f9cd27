#pragma once

#include <string_view>

#include "rename/refusal.h"
#include "rename/skip_reason.h"

namespace rescase::cli {

// The reason in plain English words, for standard error.
std::string_view describe(RefusalReason reason);

// The reason's stable name in the JSON report, for scripts.
std::string_view reasonCode(RefusalReason reason);

// Why a folder was skipped, in plain English words, for standard error.
std::string_view describe(SkipReason reason);

// The skip's stable name in the JSON report, for scripts.
std::string_view reasonCode(SkipReason reason);

}  // namespace rescase::cli
