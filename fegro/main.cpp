/*
 * Shows the window and runs Qt's event loop, whose result is the exit code.
 */
#include <QApplication>

#include "fegro/window/tform1.h"
#include "shared/widgets/desktop.h"

using namespace widgets;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  DesktopSession session(app, "Fegro");
  // Declared after app, so it is destroyed first; its destructor still uses qApp.
  TForm1 form;
  form.show();
  return app.exec();
}
