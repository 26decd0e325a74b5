#include "app/form4.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>

#include "app/window_geometry.h"

// The resources are linked from a static library: register them before their first use.
static void initResources() { Q_INIT_RESOURCE(app); }

namespace app {
namespace {

QString presentationText() {
  initResources();
  QFile file(QStringLiteral(":/app/presentacion.html"));
  file.open(QIODevice::ReadOnly);  // a compiled-in resource: it cannot fail to open
  return QString::fromUtf8(file.readAll());
}

}  // namespace

Form4::Form4(QWidget* parent) : QDialog(parent) {
  setObjectName("Form4");
  setWindowTitle(QStringLiteral("Acerca de la base de datos"));
  setModal(true);
  setSizeGripEnabled(true);
  resize(px(10365), px(6750));

  Command1 = new QPushButton(QStringLiteral("&Cerrar Ventana"), this);
  Command1->setObjectName("Command1");
  Command1->setAutoDefault(false);
  Command1->setGeometry(twipsRect(360 + (9615 - 1575) / 2, 5880, 1575, 375));
  connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);

  OLE1 = new QTextBrowser(this);
  OLE1->setObjectName("OLE1");
  OLE1->setOpenLinks(false);
  OLE1->setHtml(presentationText());
  OLE1->setGeometry(twipsRect(360, 600, 9615, 5055));

  setTabOrder(Command1, OLE1);
  Command1->setFocus();
  centreOnScreen(this);
}

void Form4::Command1_Click() { close(); }

}  // namespace app
