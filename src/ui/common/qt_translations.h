#pragma once
// Qt's own texts (the buttons of message boxes, the context menus of text fields) in Spanish,
// as the rest of the program, whatever the desktop's language.
class QCoreApplication;

namespace ui {

// Loads Qt's Spanish translation from Qt's translations folder into `application`. False
// when the translation is not installed: Qt's texts then stay in English.
bool installQtTranslations(QCoreApplication& application);

}  // namespace ui
