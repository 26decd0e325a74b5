#include "ui/common/window_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QWidget>

namespace ui {

namespace {

QAccessibleInterface* windowRole(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  // Only the program's own plain windows: Qt's classes (dialogs, menus, pop-ups, the lists'
  // drop-downs) describe themselves.
  const Qt::WindowType type = widget->windowType();
  if ((type != Qt::Window && type != Qt::Dialog) || qobject_cast<QDialog*>(widget) ||
      QString::fromLatin1(widget->metaObject()->className()).startsWith(QLatin1Char('Q')))
    return nullptr;
  return new QAccessibleWidget(widget,
                               type == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

void installWindowRoles() { QAccessible::installFactory(windowRole); }

}  // namespace ui
