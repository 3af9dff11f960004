#include "arkivo/cli/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "arkivo/cli/commands.h"
#include "shared/platform/console.h"
#include "shared/widgets/desktop.h"

namespace cli {

namespace {

// As the about box shows it.
constexpr char kVersion[] = "2.0 (22.02.2003)";

std::string Std(const QString& text) { return text.toStdString(); }

struct Options {
  QCommandLineOption backup{QStringLiteral("sichern"),
                            QStringLiteral("Sichert die Datensicherung <Name>: eine "
                                           "Ergänzungssicherung, wenn sie schon einmal gesichert "
                                           "wurde, sonst eine Komplettsicherung."),
                            QStringLiteral("Name")};
  QCommandLineOption full{QStringLiteral("komplett"),
                          QStringLiteral("Mit --sichern: eine Komplettsicherung, auch wenn die "
                                         "Datensicherung schon einmal gesichert wurde.")};
  QCommandLineOption check{QStringLiteral("ueberpruefen"),
                           QStringLiteral("Überprüft die Sicherung <Name>: zählt je zu sicherndem "
                                          "Verzeichnis die Dateien, die im Ziel fehlen. Kopiert "
                                          "nichts."),
                           QStringLiteral("Name")};
  QCommandLineOption complete{QStringLiteral("vervollstaendigen"),
                              QStringLiteral("Überprüft die Sicherung <Name> und kopiert alle "
                                             "Dateien, die im Ziel fehlen."),
                              QStringLiteral("Name")};
  QCommandLineOption sync{QStringLiteral("synchronisieren"),
                          QStringLiteral("Gleicht die Verzeichnispaare der Synchronisation <Name> "
                                         "ab, wie \"Synchronisation starten\". Was in einem "
                                         "Verzeichnis gelöscht wurde, kommt im anderen in den "
                                         "Papierkorb."),
                          QStringLiteral("Name")};
  QCommandLineOption confirmTrash{
      QStringLiteral("papierkorb-bestaetigen"),
      QStringLiteral("Mit --synchronisieren: verschiebt auch dann in den Papierkorb, wenn es in "
                     "einem Verzeichnis mehr als die Hälfte der Dateien oder mehr als 1000 "
                     "Dateien sind. Ohne diese Option bleiben sie, wo sie sind, und der Lauf "
                     "meldet es.")};
  // Qt's own texts, in Qt's German translation.
  QCommandLineOption help{
      {QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")},
      QCoreApplication::translate("QCommandLineParser", "Displays help on commandline options.")};
  QCommandLineOption version{
      {QStringLiteral("v"), QStringLiteral("version")},
      QCoreApplication::translate("QCommandLineParser", "Displays version information.")};
};

ExitCode UsageError(const std::string& text) {
  std::cerr << text << "\n"
            << "arkivo --help zeigt alle Optionen." << std::endl;
  return kExitUsage;
}

// The order the arguments give, or the exit code when they give none (after a usage
// error, --help or --version).
std::optional<Order> ParseOrder(const QStringList& arguments, ExitCode& code) {
  Options options;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Datensicherung. Ohne Optionen öffnet arkivo sein Fenster; mit einer der Optionen "
      "--sichern, --ueberpruefen, --vervollstaendigen oder --synchronisieren arbeitet es ohne "
      "Fenster und fragt nichts.\n"
      "\n"
      "Rückgabewerte:\n"
      "  0  fertig ohne Fehler (Überprüfung: es fehlt nichts)\n"
      "  1  fertig mit Fehlern (Überprüfung: Dateien fehlen)\n"
      "  2  falscher Aufruf oder keine Datensicherung dieses Namens\n"
      "  3  ein laufendes Arkivo benutzt das Datenverzeichnis\n"
      "  4  keine Synchronisation dieses Namens\n"
      "  5  ein Verzeichnis der Synchronisation fehlt oder ist leer (nicht eingehängt); "
      "nichts getan"));
  parser.addOptions({options.backup, options.full, options.check, options.complete, options.sync,
                     options.confirmTrash, options.help, options.version});
  if (!parser.parse(arguments)) {
    code = UsageError(Std(parser.errorText()));
    return std::nullopt;
  }
  if (parser.isSet(options.help)) {
    std::cout << Std(parser.helpText()) << std::flush;
    code = kExitDone;
    return std::nullopt;
  }
  if (parser.isSet(options.version)) {
    std::cout << Std(QCoreApplication::applicationName()) << " "
              << Std(QCoreApplication::applicationVersion()) << std::endl;
    code = kExitDone;
    return std::nullopt;
  }
  if (!parser.positionalArguments().isEmpty()) {
    code = UsageError("Überzähliges Argument: " + Std(parser.positionalArguments().first()));
    return std::nullopt;
  }

  Order order;
  qsizetype commands = 0;
  for (const auto& [option, command] :
       {std::pair{&options.backup, Command::kBackup}, std::pair{&options.check, Command::kCheck},
        std::pair{&options.complete, Command::kComplete},
        std::pair{&options.sync, Command::kSync}}) {
    const QStringList names = parser.values(*option);
    if (names.isEmpty()) continue;
    commands += names.size();
    order.command = command;
    order.name = Std(names.first());
  }
  if (commands != 1) {
    code = UsageError(commands == 0 ? "Es fehlt eine der Optionen --sichern, --ueberpruefen, "
                                      "--vervollstaendigen oder --synchronisieren."
                                    : "Nur eine der Optionen --sichern, --ueberpruefen, "
                                      "--vervollstaendigen und --synchronisieren ist möglich, und "
                                      "nur einmal.");
    return std::nullopt;
  }
  order.full = parser.isSet(options.full);
  if (order.full && order.command != Command::kBackup) {
    code = UsageError("--komplett gilt nur mit --sichern.");
    return std::nullopt;
  }
  order.confirmTrash = parser.isSet(options.confirmTrash);
  if (order.confirmTrash && order.command != Command::kSync) {
    code = UsageError("--papierkorb-bestaetigen gilt nur mit --synchronisieren.");
    return std::nullopt;
  }
  return order;
}

}  // namespace

bool WantsCommandLine(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.starts_with("--") || argument == "-h" || argument == "-?" || argument == "-v")
      return true;
  }
  return false;
}

int RunCommandLine(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Arkivo"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersion));
  QTranslator translator;
  widgets::InstallQtGermanTranslation(translator);

  // The bytes as given: names and paths are UTF-8 whatever the locale says (a service
  // may run with the locale C).
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromUtf8(argv[i]);
  ExitCode code = kExitDone;
  const std::optional<Order> order = ParseOrder(arguments, code);
  if (!order) return code;
  return Execute(*order, std::cout, std::cerr, platform::StandardOutputColumns());
}

}  // namespace cli
