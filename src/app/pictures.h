#pragma once
// The program's pictures, painted in code so that they scale with nothing but Qt.
#include <QPixmap>

namespace app {

QPixmap logoPicture();         // 150 x 59: ballot box and the name of the database
QPixmap magnifierPicture();    // 32 x 32: the search window
QPixmap spreadsheetPicture();  // 35 x 35: the spreadsheet edition of the database
QPixmap exitDoorPicture();     // 24 x 22: an open door with an arrow

}  // namespace app
