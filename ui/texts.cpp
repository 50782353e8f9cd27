#include "ui/texts.h"

#include "ui/maker.h"

namespace rescase::ui {

std::string folderLabelAtStart() { return "当前选择的文件夹:" + std::string(143, ' '); }

std::string folderLabelFor(std::string_view folderPath) { return std::string(folderPath) + std::string(6, ' '); }

std::string windowTitle() {
  return std::string("Android资源图片批量小写重命名 - ") + kMakerHomePage + " 联系：" + kMakerContact;
}

std::string makerHost() {
  // A scheme and a host with an optional port, as the build settings check.
  std::string_view page = kMakerHomePage;
  page.remove_prefix(page.find("://") + 3);
  return std::string(page.substr(0, page.find(':')));
}

std::string creditText() {
  return "本程序由 " + makerHost() + " 制作。选定要转换的资源文件夹。" + std::string(9, ' ') +
         "\r\n点击一下即可批量将文件夹内所有文件小写重命名，方便处理Android资源文件。" + std::string(72, ' ');
}

}  // namespace rescase::ui
