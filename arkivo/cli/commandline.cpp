/*
 * Sorts the program's arguments into those for the windows and those for a command, and carries
 * out the command. OpensWindows reads the raw argv and needs no application object. RunCommandLine
 * makes one, installs the German texts and only then lets ParseOrder build its options and turn
 * the arguments into an Order, which goes on to SubjectOf and Execute. ParseOrder gives either an
 * Order or an exit code, with the message already written. An attended call runs these steps
 * directly, an unattended one from within RunUnattended. OpensWindows and the usage errors share
 * one table of Qt's options, so both judge a word alike.
 */
#include "arkivo/cli/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "arkivo/cli/commands.h"
#include "arkivo/cli/unattended.h"
#include "shared/platform/console.h"
#include "shared/widgets/desktop.h"

namespace cli {

namespace {

// As the about box shows it.
constexpr char kVersion[] = "2.0 (22.02.2003)";

// Has to stay the same word as the option Options::unattended: RunCommandLine looks for this
// spelling before anything is parsed, while the parser only has to accept the option.
constexpr std::string_view kUnattended = "--unbeaufsichtigt";

// Qt's own options of a program with windows (QGuiApplication, QApplication and the X11
// platform), each with whether the next argument is its value.
struct QtOption {
  std::string_view name;
  bool takesValue;
};
// Matched as whole words. A wrong takesValue shifts the reading by one word: were -platform marked
// false, "offscreen" after it would count as an argument of the command line and no window would
// open.
constexpr QtOption kQtOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-session", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-display", true},
    {"-geometry", true},
    {"-title", true},
    {"-icon", true},
    {"-name", true},
    {"-visual", true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-sync", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-testability", false},
};
// Those that may also be written as -option=value.
constexpr std::string_view kQtValueOptions[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// Gives UTF-8 whatever the locale, the counterpart of the fromUtf8 that RunCommandLine applies to
// argv, so names and paths leave the parser in the encoding they came in.
std::string Std(const QString& text) { return text.toStdString(); }

// Must be made after the translator is installed, because help and version look up their
// translated texts while they are constructed. An option with a value name expects an argument;
// one without is a plain switch, and SingleDashWordError relies on that difference.
struct Options {
  QCommandLineOption backup{QStringLiteral("sichern"),
                            QStringLiteral("Sichert die Datensicherung <Name>: eine "
                                           "Ergänzungssicherung, wenn sie schon einmal gesichert "
                                           "wurde, sonst eine Komplettsicherung."),
                            QStringLiteral("Name")};
  // A switch that ends up in Order::full; ParseOrder refuses it beside any command other than
  // --sichern.
  QCommandLineOption full{QStringLiteral("komplett"),
                          QStringLiteral("Mit --sichern: eine Komplettsicherung, auch wenn die "
                                         "Datensicherung schon einmal gesichert wurde.")};
  QCommandLineOption check{QStringLiteral("ueberpruefen"),
                           QStringLiteral("Überprüft die Sicherung <Name>: zählt je zu sicherndem "
                                          "Verzeichnis die Dateien, die im Ziel fehlen. Kopiert "
                                          "nichts."),
                           QStringLiteral("Name")};
  // Takes the same way through Check as --ueberpruefen, which then goes on to save the count file
  // and copy what is missing.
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
  // Does the same search as --wiederherstellen and accepts paths like it, but Restore returns
  // before the step that copies.
  QCommandLineOption list{QStringLiteral("liste"),
                          QStringLiteral("Nennt die Dateien, die --wiederherstellen zurückholen "
                                         "würde, und ändert nichts."),
                          QStringLiteral("Name")};
  // ParseOrder never asks for this one. It stands here so that the parser knows the word and the
  // help shows it; RunCommandLine acts on it.
  QCommandLineOption unattended{
      QStringLiteral("unbeaufsichtigt"),
      QStringLiteral("Für den Dienst von systemd, der den Befehl ohne Zuschauer startet: ein "
                     "Fehlschlag wird auf dem Desktop gemeldet und beim nächsten Start des "
                     "Fensters gezeigt; Fehlermeldungen gehen mit der Priorität \"Fehler\" "
                     "ins Journal.")};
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

  // An option added as a field has to be added here too, or the parser will reject it as unknown
  // and FindOption won't find it.
  QList<QCommandLineOption> all() const {
    return {backup,  full, check, complete,   sync, confirmTrash,
            restore, into, list,  unattended, help, version};
  }
};

// The option an argument names as written ("--sichern", "-h"); nullptr for none.
const QCommandLineOption* FindOption(const QList<QCommandLineOption>& options,
                                     std::string_view argument) {
  // One-letter names are compared with one dash and longer ones with two, so "-h" and "--help"
  // match but "--h" and "-help" don't. The result points into the caller's list and is valid only
  // as long as that list.
  for (const QCommandLineOption& option : options)
    for (const QString& name : option.names())
      if (argument == Std((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name))
        return &option;
  return nullptr;
}

// " (gemeint: --sichern?)" for an argument that is one of the long options written with
// one dash or without; empty for any other.
std::string LongOptionHint(const QList<QCommandLineOption>& options, std::string_view argument) {
  // Takes off one dash at most: "-sichern" and "sichern" both become "--sichern" and are found,
  // while "--sichern" becomes "---sichern" and gets no hint. "-h" gets none either, since it turns
  // into "--h".
  if (argument.starts_with('-')) argument.remove_prefix(1);
  const QCommandLineOption* meant = FindOption(options, "--" + std::string(argument));
  return meant ? " (gemeint: --" + std::string(argument) + "?)" : std::string();
}

const QtOption* FindQtOption(std::string_view argument) {
  const auto found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                  [&](const QtOption& qt) { return qt.name == argument; });
  return found == std::end(kQtOptions) ? nullptr : found;
}

// The prefixes include the equals sign, so "-style=fusion" matches but a bare "-style" does not;
// that form is found by FindQtOption, and its value is the next word.
bool IsQtOptionWithValue(std::string_view argument) {
  return std::any_of(std::begin(kQtValueOptions), std::end(kQtValueOptions),
                     [&](std::string_view qt) { return argument.starts_with(qt); });
}

// Qt reads "-sichern" as the short options s, i, c, ...: the error about the first such
// word as the user wrote it, or about a window option among the command's; nullopt when
// there is none.
std::optional<std::string> SingleDashWordError(const QList<QCommandLineOption>& options,
                                               const QStringList& arguments) {
  // Kept back until the loop ends, because an unknown word further on is the more useful message
  // and returns at once.
  std::optional<std::string> windowOption;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const std::string word = Std(arguments[i]);
    // Passes over a lone "-", words without a dash, long options, and short ones that exist, such
    // as "-v". What is left is a word with a single dash that is none of the command's options.
    if (word.size() < 2 || word[0] != '-' || word[1] == '-' || FindOption(options, word)) continue;
    // A name after an option that takes it may begin with a dash.
    const QCommandLineOption* before = FindOption(options, Std(arguments[i - 1]));
    // In "--sichern -alt" the word "-alt" is the name of a backup and no mistake. Only the
    // separate form counts: after "--sichern=Fotos" the next word is judged as usual.
    if (before && !before->valueName().isEmpty()) continue;
    const QtOption* qt = FindQtOption(word);
    if (qt || IsQtOptionWithValue(word)) {
      // The increment steps over the value, so that in "-title -x" the "-x" isn't reported as
      // unknown. When it runs past the end the value is missing, and this message replaces an
      // earlier one about a window option.
      if (qt && qt->takesValue && ++i >= arguments.size())
        windowOption = "Nach '" + word + "' fehlt der Wert.";
      else if (!windowOption)
        windowOption = "Die Option '" + word + "' gilt nur für das Fenster, ohne die anderen.";
      continue;
    }
    return "Unbekannte Option '" + word + "'" + LongOptionHint(options, word) + ".";
  }
  return windowOption;
}

// Returns the exit code as well as writing the text, so that ParseOrder can report and set its
// code in one statement.
ExitCode UsageError(std::ostream& errors, const std::string& text) {
  errors << text << "\n"
         << "arkivo --help zeigt alle Optionen." << std::endl;
  return kExitUsage;
}

// The order the arguments give, or the exit code when they give none (after a usage
// error, --help or --version).
std::optional<Order> ParseOrder(const QStringList& arguments, std::ostream& out,
                                std::ostream& errors, ExitCode& code) {
  Options options;
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Datensicherung. Ohne Optionen öffnet arkivo sein Fenster; mit einer der Optionen "
      "--sichern, --ueberpruefen, --vervollstaendigen, --synchronisieren, --wiederherstellen "
      "oder --liste arbeitet es ohne Fenster und fragt nichts.\n"
      "\n"
      "Rückgabewerte:\n"
      "  0  fertig ohne Fehler (Überprüfung: es fehlt nichts)\n"
      "  1  fertig mit Fehlern (Überprüfung: Dateien fehlen)\n"
      "  2  falscher Aufruf\n"
      "  3  ein anderes Arkivo benutzt das Datenverzeichnis; nichts getan\n"
      "  4  keine Datensicherung (Synchronisation) dieses Namens; nichts getan\n"
      "  5  das Zielverzeichnis (ein Verzeichnis der Synchronisation) fehlt oder ist leer,\n"
      "     obwohl schon dorthin gesichert wurde, oder enthält bei der Wiederherstellung\n"
      "     keines ihrer Verzeichnisse (Datenträger nicht eingehängt?); nichts getan\n"
      "  128 + N  durch das Signal N abgebrochen (130 Strg+C, 143 SIGTERM, 129 SIGHUP)"));
  parser.addOptions(options.all());
  parser.addPositionalArgument(
      QStringLiteral("Pfad"),
      QStringLiteral("Mit --wiederherstellen oder --liste: nur, was unter diesem Pfad eines "
                     "Quellverzeichnisses liegt."),
      QStringLiteral("[Pfad…]"));
  // parse() only reports failure, where process() would end the program itself; an unattended call
  // has to return through RunUnattended with its code.
  if (!parser.parse(arguments)) {
    code = UsageError(
        errors, SingleDashWordError(options.all(), arguments).value_or(Std(parser.errorText())));
    return std::nullopt;
  }
  // Comes before the checks of the order, so --help works beside an incomplete or contradictory
  // command, though not beside an option the parser doesn't know.
  if (parser.isSet(options.help)) {
    out << Std(parser.helpText()) << std::flush;
    code = kExitDone;
    return std::nullopt;
  }
  if (parser.isSet(options.version)) {
    out << Std(QCoreApplication::applicationName()) << " "
        << Std(QCoreApplication::applicationVersion()) << std::endl;
    code = kExitDone;
    return std::nullopt;
  }
  Order order;
  // Counts each use and not each kind: "--sichern A --sichern B" gives 2, as does "--sichern A
  // --liste B", and both are refused below. The command and name stored by the loop are therefore
  // only relied on when the count is 1.
  qsizetype commands = 0;
  for (const auto& [option, command] :
       {std::pair{&options.backup, Command::kBackup}, std::pair{&options.check, Command::kCheck},
        std::pair{&options.complete, Command::kComplete}, std::pair{&options.sync, Command::kSync},
        std::pair{&options.restore, Command::kRestore}, std::pair{&options.list, Command::kList}}) {
    const QStringList names = parser.values(*option);
    if (names.isEmpty()) continue;
    commands += names.size();
    order.command = command;
    order.name = Std(names.first());
  }
  // Paths only after a restore or its list.
  const bool restoring = order.command == Command::kRestore || order.command == Command::kList;
  // Tested before the count, so that a word written without its dashes, such as "sichern", can be
  // answered with the hint "--sichern".
  if (!restoring && !parser.positionalArguments().isEmpty()) {
    const std::string first = Std(parser.positionalArguments().first());
    code = UsageError(errors,
                      "Überzähliges Argument: " + first + LongOptionHint(options.all(), first));
    return std::nullopt;
  }
  if (commands != 1) {
    code = UsageError(errors, commands == 0
                                  ? "Es fehlt eine der Optionen --sichern, --ueberpruefen, "
                                    "--vervollstaendigen, --synchronisieren, --wiederherstellen "
                                    "oder --liste."
                                  : "Nur eine der Optionen --sichern, --ueberpruefen, "
                                    "--vervollstaendigen, --synchronisieren, --wiederherstellen "
                                    "und --liste ist möglich, und nur einmal.");
    return std::nullopt;
  }
  // Stays empty for the other commands, whose positional arguments were refused above.
  for (const QString& path : parser.positionalArguments()) order.paths.push_back(Std(path));
  const QStringList folders = parser.values(options.into);
  // Also refuses --nach beside --liste, because a list copies nothing.
  if (!folders.isEmpty() && (order.command != Command::kRestore || folders.size() > 1)) {
    code = UsageError(errors, "--nach gilt nur mit --wiederherstellen, und nur einmal.");
    return std::nullopt;
  }
  if (!folders.isEmpty()) order.into = Std(folders.first());
  order.full = parser.isSet(options.full);
  if (order.full && order.command != Command::kBackup) {
    code = UsageError(errors, "--komplett gilt nur mit --sichern.");
    return std::nullopt;
  }
  // Consent is bound to this one call: Synchronise hands it to the run as MassTrashConfirmed.
  order.confirmTrash = parser.isSet(options.confirmTrash);
  if (order.confirmTrash && order.command != Command::kSync) {
    code = UsageError(errors, "--papierkorb-bestaetigen gilt nur mit --synchronisieren.");
    return std::nullopt;
  }
  return order;
}

}  // namespace

// Without arguments the loop doesn't run and the answer is true. "-style fusion -reverse" is true
// as well, while "-style=fusion Fotos" is false because of its second word. A value is skipped
// unread, even if it looks like an option.
bool OpensWindows(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (const QtOption* option = FindQtOption(argument)) {
      // A value option at the end has no value: Qt would pass it on unused.
      if (option->takesValue && ++i >= argc) return false;
      continue;
    }
    if (!IsQtOptionWithValue(argument)) return false;
  }
  return true;
}

int RunCommandLine(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Arkivo"));
  QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersion));
  QTranslator translator;
  // Has to come before ParseOrder, which constructs the options with their translated texts. The
  // translator is a local of this function so that it outlives the parsing and the help output.
  widgets::InstallQtGermanTranslation(translator);

  // The bytes as given: names and paths are UTF-8 whatever the locale says (a service
  // may run with the locale C).
  QStringList arguments;
  bool unattended = false;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromUtf8(argv[i]);
    // Needed before parsing, since it decides who supplies the streams that a parse error is
    // written to. Index 0 is the program's own name and doesn't count.
    unattended = unattended || (i > 0 && argv[i] == kUnattended);
  }
  // Parsed within the run, so that an unattended call with a usage error is reported too.
  const auto parseAndExecute = [&](std::ostream& out, std::ostream& errors, int columns,
                                   Subject& subject) {
    // Only a starting value: ParseOrder sets the code on every path on which it returns no order.
    ExitCode code = kExitDone;
    const std::optional<Order> order = ParseOrder(arguments, out, errors, code);
    if (!order) return Outcome{code};
    // Set before Execute, so the caller's subject already names the order while it runs. After a
    // usage error, --help or --version it stays as the caller made it.
    subject = SubjectOf(*order);
    return Execute(*order, out, errors, columns);
  };
  // At a terminal the messages have been seen, so only the exit code is kept; subject and log are
  // dropped.
  if (!unattended) {
    Subject subject;
    return parseAndExecute(std::cout, std::cerr, platform::StandardOutputColumns(), subject).code;
  }
  desktop::SessionBusNotifications notifications;
  return RunUnattended(notifications, std::cout, std::cerr,
                       [&](std::ostream& out, std::ostream& errors, Subject& subject) {
                         // Writes to the streams RunUnattended passes in, not to std::cout and
                         // std::cerr directly. The width is 0 because nobody is watching a
                         // terminal whose columns could be measured.
                         return parseAndExecute(out, errors, 0, subject);
                       });
}

}  // namespace cli
