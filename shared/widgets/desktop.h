// The real seams of a running program: Qt message boxes, the desktop launcher, Qt's
// German translation and the German (Germany) default locale, whatever the user's
// locale; the desktop entry and icon of the program's windows. A program's main()
// creates one after its QApplication; its end restores the translation and locale.
#pragma once

#include <memory>

class QApplication;
class QTranslator;

namespace widgets {

// Loads Qt's German translation (Qt's own texts: dialogs, context menus, the command
// line's help) into the translator and installs it in the running application; a
// missing translation is logged and leaves Qt's English texts.
void InstallQtGermanTranslation(QTranslator& translator);

class DesktopSession {
 public:
  // title: the application title, the caption of plain boxes ("Arkivo", "Fegro").
  DesktopSession(QApplication& app, const char* title);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace widgets
