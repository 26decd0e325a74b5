#include "ui/search/form1.h"

#include <QCloseEvent>
#include <QPushButton>

Form1::Form1(const ui::AppContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName("Form1");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Búsqueda de iniciativas"));
  resize(640, 480);

  auto* atras = new QPushButton(QStringLiteral("&Atras"), this);
  atras->setObjectName("Command2");
  atras->setGeometry(440, 424, 81, 33);
  connect(atras, &QPushButton::clicked, this, &Form1::Command2_Click);

  auto* salir = new QPushButton(QStringLiteral("&Salir"), this);
  salir->setObjectName("SalirCmd");
  salir->setGeometry(552, 424, 81, 33);
  connect(salir, &QPushButton::clicked, this, &Form1::SalirCmd_Click);
}

void Form1::Command2_Click() {
  close();
  context_.navigator->showMainMenu();
}

void Form1::SalirCmd_Click() { close(); }

// Every way out of the window (close box, "&Atras", "&Salir") also unloads the entry screen.
void Form1::closeEvent(QCloseEvent* event) {
  context_.navigator->unloadEntryScreen();
  event->accept();
}
