#pragma once
// Names that the Android build rejects even in lower case. The walk makes
// names lower case; this says which of the names it leaves would still stop
// a build, and renames nothing further: fixing them is the user's call.
//
// The rules, as the build applies them:
// - A resource folder is named after a resource type (anim, animator, color,
//   drawable, font, interpolator, layout, menu, mipmap, navigation, raw,
//   transition, values, xml), optionally followed by "-" and qualifiers.
//   Only the files directly inside one are judged. A folder directly inside
//   a folder named "res" must be a resource folder.
// - Names the build skips are never judged: hidden ones (a leading "."),
//   thumbs.db, picasa.ini, CVS, names ending in "~" or ".scc", and folders
//   whose name starts with "_".
// - The extension (from the last ".", but ".9.png" is one) must suit the
//   folder's type: drawable and mipmap take .xml and images (.png, .9.png,
//   .jpg, .jpeg, .gif, .bmp, .webp), raw any or none, xml .xml and .xsd, font
//   .xml, .ttf, .otf and .ttc, every other type .xml; compared without regard
//   to case.
// - The name without its extension starts with a letter or "_", holds only
//   a-z, 0-9 and "_", and is no Java keyword: it becomes a field of the app's
//   R class. In values folders the files' names are free.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "android_rules.h"
#include "file_system.h"
#include "walk.h"

namespace rescase {

class AndroidNameListener;
class AndroidNameCheck;

// LowerCaseFolderTree, with `listener` hearing it as ever, and every entry's
// final name judged on the way: an entry whose rename was refused under the
// name it kept. Memory grows with the problems found, not with the entries.
WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view folderPath, AndroidNameListener& listener,
                                                    FileSystem& fileSystem = nativeFileSystem());

// A walk's listener that judges the names on the way and tells what it
// finds; walk with LowerCaseFolderTreeCheckingAndroidNames.
class AndroidNameListener : public WalkListener {
 public:
  AndroidNameListener();
  ~AndroidNameListener() override;

  void FolderEntered(std::string_view folderText) final;
  void FolderLeft(std::string_view folderText, std::string_view finalName) final;
  void EntryFinished(std::string_view folderText, std::string_view finalName) final;

  // Each problem once, as soon as every folder on its path has its final
  // name: the path is in final names, the chosen folder's text first.
  virtual void AndroidProblemFound(const AndroidProblem& /*problem*/) {}

 private:
  friend WalkSummary LowerCaseFolderTreeCheckingAndroidNames(std::string_view, AndroidNameListener&, FileSystem&);
  std::unique_ptr<AndroidNameCheck> check_;
};

}  // namespace rescase
