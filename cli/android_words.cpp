/*
 * Puts a problem's reason into words: sentence pieces for standard error and a code for the JSON
 * report. The pieces are views of string literals, so they stay valid for the whole run, and the
 * caller joins them around the problem's detail and other path.
 */
#include "cli/android_words.h"

namespace rescase::cli {

AndroidWords describe(const AndroidProblem& problem) {
  switch (problem.reason) {
    // A detail of "-" comes out as "'-' is not allowed in a resource name"; the quotes belong to
    // the pieces, not to the detail.
    case AndroidReason::BadCharacter: return {"'", "' is not allowed in a resource name (only a-z, 0-9 and _)"};
    case AndroidReason::BadStart: return {"a resource name must start with a letter or _, not '", "'"};
    case AndroidReason::JavaKeyword: return {"'", "' is a Java keyword"};
    case AndroidReason::BadExtension:
      // The caller still writes the empty detail between the pieces, so the first must read as a
      // whole sentence.
      if (problem.detail.empty()) return {"no extension, and this folder's type needs one", ""};
      return {"this folder's type does not take the extension ", ""};
    case AndroidReason::NotAResourceType:
      return {"'", "' is not a resource type: the build skips this folder and all in it without a word, so none of it "
                   "reaches the app"};
    case AndroidReason::NotAResourceTypeReadAsValues:
      return {"'", "' is not a resource type: the build reads the files in it as values XML"};
    case AndroidReason::InvalidQualifiers:
      if (problem.detail.empty()) return {"the build stops on this folder: an empty qualifier (a '-' too many)", ""};
      return {"the build stops on this folder: the qualifier '", "' is unknown, out of order or repeated"};
    case AndroidReason::DuplicateResource:
      // Fills afterOther as well, since the other path stands mid-sentence: "this file is the
      // resource 'X', as PATH is: ...".
      return {problem.afterLowerCasing ? "after lower-casing, this file is the resource '" : "this file is the resource '",
              "', as ", " is: the build stops on it with \"Duplicate resources\""};
    case AndroidReason::IgnoreSettingRejected:
      return {"the build stops before it reads any resource: ANDROID_AAPT_IGNORE='",
              "' holds a lone '!' (this check applied the default ignore list)"};
  }
  // Without this return, a value that matches no case would run off the end, which is undefined
  // behaviour.
  return {"unknown reason: ", ""};
}

std::string_view reasonCode(AndroidReason reason) {
  switch (reason) {
    case AndroidReason::BadCharacter: return "bad_character";
    case AndroidReason::BadStart: return "bad_start";
    case AndroidReason::JavaKeyword: return "java_keyword";
    case AndroidReason::BadExtension: return "bad_extension";
    case AndroidReason::NotAResourceType:
    // Both reasons share one code, so a script cannot tell a skipped folder from one read as
    // values; describe() does.
    case AndroidReason::NotAResourceTypeReadAsValues: return "not_a_resource_type";
    case AndroidReason::InvalidQualifiers: return "invalid_qualifiers";
    case AndroidReason::DuplicateResource: return "duplicate_resource";
    case AndroidReason::IgnoreSettingRejected: return "ignore_setting_rejected";
  }
  return "unknown";
}

}  // namespace rescase::cli
