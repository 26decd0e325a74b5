#include "ui/search/accessibility.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

namespace ui {
namespace {

struct Caption {
  const char* label;
  const char* control;
  const char* name;         // said instead of the caption, where the caption alone is vague
  const char* description;  // said after the name
};

// A list's accessible name is its current entry on some platforms; its label's relation
// carries the caption there, so every control also gets its caption as a buddy.
constexpr Caption kCaptions[] = {
    {"legislaturaLabel", "legislaturaCbo", "Legislatura", nullptr},
    {"temaGralLabel", "temaGralCbo", "Tema general", nullptr},
    {"temaEspecificoLabel", "temaEspecificoCbo", "Tema específico", nullptr},
    {"instanciaLabel", "instanciaCbo", "Tipo de instancia u órgano que presentó la iniciativa",
     nullptr},
    {"partidoLabel", "partidoCbo", "Nombre del partido político que presentó la iniciativa",
     nullptr},
    {"legislacionLabel", "legislacionCbo", "Legislación que se propone modificar", nullptr},
    {"palabraLabel", "palabraTxt", "Búsqueda por palabra", nullptr},
    {"legisladorLabel", "legisladorTxt", "Nombre de quien presentó la iniciativa", nullptr},
    {"startDateLabel", "startDateEdit", "Fecha de presentación desde",
     "Fecha inicial, en la forma día/mes/año; Alt+Flecha abajo o F4 abre el calendario"},
    {"endDateLabel", "endDateEdit", "Fecha de presentación hasta",
     "Fecha final, en la forma día/mes/año; Alt+Flecha abajo o F4 abre el calendario"},
};

}  // namespace

void makeSearchWindowAccessible(QWidget* window) {
  for (const Caption& caption : kCaptions) {
    auto* label = window->findChild<QLabel*>(caption.label);
    auto* control = window->findChild<QWidget*>(caption.control);
    if (!label || !control) continue;
    label->setBuddy(control);
    control->setAccessibleName(QString::fromUtf8(caption.name));
    // An editable list takes the focus in its text field, which is named too.
    if (auto* list = qobject_cast<QComboBox*>(control); list && list->lineEdit()) {
      list->lineEdit()->setAccessibleName(QString::fromUtf8(caption.name));
    }
    if (caption.description)
      control->setAccessibleDescription(QString::fromUtf8(caption.description));
  }
  const struct {
    const char* field;
    const char* button;
    const char* name;
  } calendars[] = {{"startDateEdit", "startDateCalendarButton", "Elegir la fecha inicial"},
                   {"endDateEdit", "endDateCalendarButton", "Elegir la fecha final"}};
  for (const auto& calendar : calendars) {
    auto* field = window->findChild<QWidget*>(calendar.field);
    auto* button = window->findChild<QAbstractButton*>(calendar.button);
    if (!field || !button) continue;
    button->setAccessibleName(QString::fromUtf8(calendar.name));
    for (const QKeySequence keys : {QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::Key_F4)})
      QObject::connect(new QShortcut(keys, field, nullptr, nullptr, Qt::WidgetShortcut),
                       &QShortcut::activated, button, &QAbstractButton::click);
  }
  if (auto* count = window->findChild<QWidget*>("matchCountNote"))
    count->setAccessibleDescription(QStringLiteral("Iniciativas que coinciden con los criterios"));
}

}  // namespace ui
