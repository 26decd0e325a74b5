/*
 * Centres a window, at its current size, on the primary screen's available area; with no primary
 * screen the window stays where it is.
 */
#include "app/window_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {

void centreOnScreen(QWidget* window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame(QPoint(0, 0), window->size());
  frame.moveCenter(screen->availableGeometry().center());
  window->move(frame.topLeft());
}

}  // namespace app
