#include <QApplication>
#include <cstdlib>

#include "arkivo/windows/aboutform.h"
#include "arkivo/windows/checkform.h"
#include "arkivo/windows/form1.h"
#include "arkivo/windows/kopierform.h"
#include "arkivo/windows/neuform.h"
#include "arkivo/windows/neusynform.h"
#include "arkivo/windows/restform.h"
#include "shared/widgets/desktop.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  DesktopSession session(app, "Arkivo");

  TForm1 form1;
  if (!form1.FormCreate()) return EXIT_FAILURE;
  // The dialogs, after the main window and in this order; each lives as long as the
  // main window, which owns it.
  auto* neu = new TFNeu(&form1);
  auto* check = new TFCheck(&form1);
  auto* kopie = new TFKopie(&form1);
  auto* rest = new TFRest(&form1);
  check->UseCompletionDialog(rest);
  auto* synNeu = new TFSynNeu(&form1);
  auto* about = new Tabout(&form1);
  form1.UseDialogs(neu, check, kopie, synNeu, about);

  form1.show();
  return app.exec();
}
