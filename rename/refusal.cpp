/*
 * Words a refusal's reason as a short phrase; each is a string literal, so the returned view stays
 * valid.
 */
#include "refusal.h"

namespace rescase {

std::string_view describe(RefusalReason reason) {
  switch (reason) {
    case RefusalReason::NameTaken: return "a different entry already holds the name";
    case RefusalReason::ReadOnly: return "read-only medium";
    case RefusalReason::PermissionDenied: return "permission denied";
    case RefusalReason::InUse: return "in use";
    case RefusalReason::NameTooLong: return "name too long";
    case RefusalReason::NotValidText: return "not valid UTF-8";
    case RefusalReason::StrandedUnderTemporaryName: return "left under a temporary name";
  }
  // Reached for a value that no case names, so the caller still gets words.
  return "unknown reason";
}

}  // namespace rescase
