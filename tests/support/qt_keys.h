// A key pressed with Ctrl on a Qt widget, as the window system delivers it to the focused
// widget: press, release, then the events it posted.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace qtkeys {

inline void PressCtrl(QWidget* widget, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
  QApplication::sendEvent(widget, &release);
  QApplication::processEvents();
}

}  // namespace qtkeys
