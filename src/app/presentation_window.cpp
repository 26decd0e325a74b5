/*
 * Shows the database's presentation in a modal dialog. The HTML is read from the compiled-in
 * resources into a browser that does not follow links, with a close button centred below it.
 * Everything is placed in twips, and the finished window is then fitted into the screen's work
 * area.
 */
#include "app/presentation_window.h"

#include <QFile>
#include <QPushButton>
#include <QTextBrowser>

#include "ui/common/button_keys.h"
#include "ui/common/twips.h"
#include "ui/common/window_layout.h"

// The resources are linked from a static library: register them before their first use.
static void initResources() { Q_INIT_RESOURCE(app); }

namespace app {
namespace {

QString presentationText() {
  // Q_INIT_RESOURCE must run before the ":/app/" path resolves, so the registration is done here,
  // just ahead of the read.
  initResources();
  QFile file(QStringLiteral(":/app/presentacion.html"));
  file.open(QIODevice::ReadOnly);  // a compiled-in resource: it cannot fail to open
  return QString::fromUtf8(file.readAll());
}

}  // namespace

PresentationWindow::PresentationWindow(QWidget* parent) : QDialog(parent) {
  using ui::pixels;
  using ui::twipsRect;
  setObjectName("PresentationWindow");
  setWindowTitle(QStringLiteral("Acerca de la base de datos"));
  setModal(true);
  setSizeGripEnabled(true);
  resize(pixels(10365), pixels(6750));

  auto* closeButton = new QPushButton(QStringLiteral("&Cerrar Ventana"), this);
  closeButton->setObjectName("closeButton");
  closeButton->setAutoDefault(false);
  // This centres the button under the text: the text's left edge of 360 twips plus half of the
  // 9615 - 1575 twips left over gives a left edge of 4380.
  closeButton->setGeometry(twipsRect(360 + (9615 - 1575) / 2, 5880, 1575, 375));
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);

  auto* text = new QTextBrowser(this);
  text->setObjectName("presentationText");
  text->setAccessibleName(QStringLiteral("Presentación de la base de datos"));
  // With link opening turned off, clicking a link in the text leaves the shown page in place.
  text->setOpenLinks(false);
  text->setHtml(presentationText());
  text->setGeometry(twipsRect(360, 600, 9615, 5055));

  // Tab moves from the button to the text, and the button holds the focus when the dialog opens.
  setTabOrder(closeButton, text);
  ui::enterClicksFocusedButtons(this);
  closeButton->setFocus();
  ui::fitIntoWorkArea(this);
}

}  // namespace app
