// For the tests of real Qt windows: let the pending events run, and the folder below the build
// folder that takes their pictures.
#pragma once

#include <QApplication>

#include <filesystem>
#include <string>

#include "platform/Services.h"

namespace guitest {

// As the event loop does between events: new windows get their widgets, pending events run,
// released widgets go.
inline void Settle() {
  for (int i = 0; i < 3; ++i) platform::ProcessMessages();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// build/<name>, made when missing.
inline std::filesystem::path PictureFolder(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(QUOREL_BUILD_DIR) / name;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace guitest
