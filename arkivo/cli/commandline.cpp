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
  QCommandLineOption restore{QStringLiteral("wiederherstellen"),
                             QStringLiteral("Holt aus der Sicherung <Name> zurück, was in den "
                                            "Quellverzeichnissen fehlt (alles, oder was unter "
                                            "den angegebenen Pfaden liegt). Eine vorhandene "
                                            "Datei wird nie ersetzt."),
                             QStringLiteral("Name")};
  QCommandLineOption into{QStringLiteral("nach"),
                          QStringLiteral("Mit --wiederherstellen: kopiert die Sicherung (alles, "
                                         "oder was unter den angegebenen Pfaden liegt) in den "
                                         "<Ordner> statt an ihren Ort. Namen, die es dort schon "
                                         "gibt, werden nicht ersetzt, sondern genannt."),
                          QStringLiteral("Ordner")};
  QCommandLineOption list{QStringLiteral("liste"),
                          QStringLiteral("Nennt die Dateien, die --wiederherstellen zurückholen "
                                         "würde, und ändert nichts."),
                          QStringLiteral("Name")};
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
      "--sichern, --ueberpruefen, --vervollstaendigen, --wiederherstellen oder --liste "
      "arbeitet es ohne Fenster und fragt nichts.\n"
      "\n"
      "Rückgabewerte:\n"
      "  0  fertig ohne Fehler (Überprüfung: es fehlt nichts)\n"
      "  1  fertig mit Fehlern (Überprüfung: Dateien fehlen)\n"
      "  2  falscher Aufruf oder keine Datensicherung dieses Namens\n"
      "  3  ein laufendes Arkivo benutzt das Datenverzeichnis\n"
      "  5  Wiederherstellung: das Ziel der Sicherung fehlt oder enthält keines ihrer "
      "Verzeichnisse (ist der Datenträger eingehängt?); nichts wurde getan"));
  parser.addOptions({options.backup, options.full, options.check, options.complete, options.restore,
                     options.into, options.list, options.help, options.version});
  parser.addPositionalArgument(
      QStringLiteral("Pfad"),
      QStringLiteral("Mit --wiederherstellen oder --liste: nur, was unter diesem Pfad eines "
                     "Quellverzeichnisses liegt."),
      QStringLiteral("[Pfad…]"));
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
  Order order;
  qsizetype commands = 0;
  for (const auto& [option, command] :
       {std::pair{&options.backup, Command::kBackup}, std::pair{&options.check, Command::kCheck},
        std::pair{&options.complete, Command::kComplete},
        std::pair{&options.restore, Command::kRestore}, std::pair{&options.list, Command::kList}}) {
    const QStringList names = parser.values(*option);
    if (names.isEmpty()) continue;
    commands += names.size();
    order.command = command;
    order.name = Std(names.first());
  }
  if (commands != 1) {
    code = UsageError(commands == 0 ? "Es fehlt eine der Optionen --sichern, --ueberpruefen, "
                                      "--vervollstaendigen, --wiederherstellen oder --liste."
                                    : "Nur eine der Optionen --sichern, --ueberpruefen, "
                                      "--vervollstaendigen, --wiederherstellen und --liste ist "
                                      "möglich, und nur einmal.");
    return std::nullopt;
  }
  const bool restoring = order.command == Command::kRestore || order.command == Command::kList;
  if (!restoring && !parser.positionalArguments().isEmpty()) {
    code = UsageError("Überzähliges Argument: " + Std(parser.positionalArguments().first()));
    return std::nullopt;
  }
  for (const QString& path : parser.positionalArguments()) order.paths.push_back(Std(path));
  const QStringList folders = parser.values(options.into);
  if (!folders.isEmpty() && (order.command != Command::kRestore || folders.size() > 1)) {
    code = UsageError("--nach gilt nur mit --wiederherstellen, und nur einmal.");
    return std::nullopt;
  }
  if (!folders.isEmpty()) order.into = Std(folders.first());
  order.full = parser.isSet(options.full);
  if (order.full && order.command != Command::kBackup) {
    code = UsageError("--komplett gilt nur mit --sichern.");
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
