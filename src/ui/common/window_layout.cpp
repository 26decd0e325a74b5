#include "ui/common/window_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace ui {
namespace {

// The window manager's frame is not known before the window is shown: the style's title bar
// and a thin border stand in for it.
QMargins expectedFrame(const QWidget* window) {
  if (window->windowFlags() & Qt::FramelessWindowHint) return {};
  const int border = 4;
  return {border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

// The widgets that take the focus with Tab, in their order.
std::vector<QWidget*> tabChain(QWidget* window) {
  std::vector<QWidget*> chain;
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if (window->isAncestorOf(w)) chain.push_back(w);
  return chain;
}

// Moves the window's controls, as they are, onto a page that scrolls inside the window.
void makeScrollable(QWidget* window) {
  const std::vector<QWidget*> chain = tabChain(window);
  QWidget* focus = window->focusWidget();  // reparenting takes the focus away
  auto* page = new QWidget;
  page->setObjectName("scrolledPage");
  page->setFixedSize(window->size());
  page->setAutoFillBackground(true);
  for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->isWindow()) continue;
    const bool hidden = control->isHidden();
    control->setParent(page);
    control->setVisible(!hidden);
  }
  auto* scroller = new QScrollArea(window);
  scroller->setObjectName("windowScroller");
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control, as designed
  scroller->setWidget(page);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroller);
  for (std::size_t k = 1; k < chain.size(); ++k) QWidget::setTabOrder(chain[k - 1], chain[k]);
  if (focus) focus->setFocus();
}

}  // namespace

QFont arialFont(double points, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

void fitIntoWorkArea(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins frame = expectedFrame(window);
  const QSize room = area.size().shrunkBy(frame);
  if (window->width() > room.width() || window->height() > room.height()) {
    makeScrollable(window);
    const QSize fitted = window->size().boundedTo(room);
    window->setMinimumSize(0, 0);
    if (window->maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
      window->setMaximumSize(fitted);
    window->resize(fitted);
  }
  QRect placed(QPoint(0, 0), window->size().grownBy(frame));
  placed.moveCenter(area.center());
  placed.moveTopLeft(
      QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
  window->move(placed.topLeft());
}

}  // namespace ui
