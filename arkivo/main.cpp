#include <QApplication>
#include <cstdlib>

#include "arkivo/windows/form1.h"
#include "shared/widgets/desktop.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  DesktopSession session(app, "Arkivo");

  TForm1 form1;
  if (!form1.FormCreate()) return EXIT_FAILURE;
  // The dialogs are created here, after the main window, in this order: TFNeu, TFCheck,
  // TFKopie, TFRest, TFSynNeu, Tabout.

  form1.show();
  return app.exec();
}
