#pragma once
// What the Android build says of one name in its place: a folder directly
// inside a resource root, or a file directly inside such a folder. Which
// entries are in such places is the check's business (android/names.h).
//
// The rules, as the build applies them:
// - Names on the ignore list are skipped before any check, and so is all in
//   a folder on it (android/ignore_list.h: by default hidden names, CVS,
//   thumbs.db, picasa.ini, names ending in "~" or ".scc", and folders whose
//   name starts with "_"; ANDROID_AAPT_IGNORE, unless empty, replaces the
//   list). A setting that the build stops on is a problem of its own, and
//   the default list applies.
// - A folder's first word (up to the first "-") names its type, by case:
//   anim, animator, color, drawable, font, interpolator, layout, menu,
//   mipmap, navigation, raw, transition, values or xml. The build passes
//   over a folder whose first word is none of these, with all in it, when
//   the name has a "-"; without one, it reads the folder's files as values
//   XML. After a type, the qualifiers must all fit their slots
//   (android/qualifiers.h), or the build stops on the folder.
// - Files are judged in every folder whose first word is a type, its
//   qualifiers right or not: once the folder is fixed, the files are what
//   the build meets next. In a folder whose first word is no type, none.
// - The extension (from the last "."; where images are taken ".9.png" is
//   one) must suit the folder's type: drawable and mipmap take .xml and
//   images (.png, .9.png, .jpg, .jpeg, .gif, .bmp, .webp, .avif), raw any or
//   none, xml .xml and .xsd, font .xml, .ttf, .otf and .ttc, every other type
//   .xml; compared without regard to case as Java compares
//   (android/java_case.h), so "icon.gıf" is a GIF.
// - The name without its extension starts with a letter or "_", holds only
//   a-z, 0-9 and "_", and is no Java keyword: it becomes a field of the app's
//   R class. In values folders the files' names are free.
// - Each file of a folder of another type than values is one resource, by
//   the folder's type and normalised qualifiers and the file's name up to
//   its first "." (drawable-hdpi-v4/icon); two files of one resource in
//   one root stop the build ("Duplicate resources"). Values files hold
//   resources by their content, which is not read here.

#include <optional>
#include <string>
#include <string_view>

#include "android/ignore_list.h"

namespace rescase {

enum class AndroidReason {
  BadCharacter,      // detail: the first character other than a-z, 0-9 and "_"
  BadStart,          // detail: the digit the name starts with
  JavaKeyword,       // detail: the keyword
  BadExtension,      // detail: the extension with its dot; empty when there is none
  // A folder in a resource root whose first word (the detail) is no type.
  NotAResourceType,              // with a "-": the build skips it and all in it
  NotAResourceTypeReadAsValues,  // without one: the build reads its files as values XML
  InvalidQualifiers,  // detail: the first part the build cannot place, or the part out of order or repeated
  // A file of the same resource as one met before it in the same root
  // (other), which the build stops on; detail: the resource,
  // "drawable-hdpi-v4/icon".
  DuplicateResource,
  // ANDROID_AAPT_IGNORE holds a lone "!", on which the build stops before
  // it reads a resource; detail: the setting. Its path is a resource root's.
  IgnoreSettingRejected,
};

struct AndroidProblem {
  // Where the user finds the entry after the walk: from the rules, the
  // entry's name; from the check, its full path in final names.
  std::string path;
  AndroidReason reason;
  std::string detail;
  // Of a DuplicateResource: the path of the file met before, as `path`; and
  // whether the two are one resource only by the names the walk gives.
  std::string other = {};
  bool afterLowerCasing = false;
};

class AndroidRules {
 public:
  // The rules with the ignore list that the build uses here:
  // ANDROID_AAPT_IGNORE's when it is set to something, else the build's
  // default one.
  static AndroidRules fromEnvironment();

  // `ignorePatterns` in ANDROID_AAPT_IGNORE's syntax; none or empty: the
  // defaults, which also apply when the build stops on the setting.
  explicit AndroidRules(std::optional<std::string_view> ignorePatterns = std::nullopt);

  // The problem of a setting the build stops on, without a path; else none.
  const std::optional<AndroidProblem>& settingProblem() const { return settingProblem_; }

  // A folder directly inside a resource root: its problem when the build
  // would not take it for a resource folder.
  std::optional<AndroidProblem> judgeResourceFolder(std::string_view folderName) const;

  // A file directly inside the folder `folderName` of a resource root: its
  // problem when the build would reject the file's name there. Costs no
  // allocation unless there is a problem.
  std::optional<AndroidProblem> judgeResourceFile(std::string_view folderName, std::string_view fileName) const;

  // Whether the folder's first word names a resource type, as the build
  // tells types apart: by case.
  static bool beginsWithResourceType(std::string_view folderName);

  // Of a folder directly inside a resource root whose files are resources
  // by their names: the resource's key before the name, its type and
  // normalised qualifiers ("drawable-hdpi-v4"). None for a values folder,
  // one the build skips or stops on.
  std::optional<std::string> resourceGroupOf(std::string_view folderName) const;
  // Whether the folder's type is one whose files are resources by their
  // names: any but values.
  static bool holdsFileResources(std::string_view folderName);
  // Whether the build reads the file, in a folder it reads, at all.
  bool readsFile(std::string_view fileName) const { return !ignored_.ignores(fileName, false); }
  // The resource's name of a file: up to its first ".".
  static std::string_view resourceNameOf(std::string_view fileName) { return fileName.substr(0, fileName.find('.')); }

 private:
  AndroidIgnoreList ignored_;
  std::optional<AndroidProblem> settingProblem_;
};

}  // namespace rescase
