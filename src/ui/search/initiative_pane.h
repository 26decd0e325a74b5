#pragma once
// The results window's pane: everything written about the initiative selected in the list, as
// a read-only text that the keyboard and a screen reader can walk, with the words a broad
// keyword looks for marked and a link that opens the initiative's document.
#include <QTextBrowser>

#include "store/result_list.h"

namespace ui {

class InitiativePane : public QTextBrowser {
  Q_OBJECT
 public:
  explicit InitiativePane(QWidget* parent = nullptr);

  void showDetail(const store::InitiativeDetail& detail);
  // While the initiative is being read, or when no row is selected.
  void showNote(const QString& note);

 signals:
  // The document link was clicked, or Enter pressed in the pane.
  void documentRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The pane's text as HTML: each field under its heading, «»-marked words highlighted.
QString initiativeHtml(const store::InitiativeDetail& detail);

}  // namespace ui
