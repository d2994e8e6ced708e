#include "dorvane/startup/main_window_link.h"

#include <utility>

namespace dorvane::startup {
namespace {

MainWindowLink& theLink() {
  static MainWindowLink* link = new MainWindowLink;  // lives until the program ends
  return *link;
}

}  // namespace

void linkMainWindow(MainWindowLink link) { theLink() = std::move(link); }

const MainWindowLink& mainWindow() { return theLink(); }

}  // namespace dorvane::startup
