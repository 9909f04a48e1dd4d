// The command line's syntax: the one file that knows the options of each subcommand, their help
// texts, CLI11's own words in Spanish, and how a usage error ends the program. Each action runs
// from its parsed options.
#include "cli/main_cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/version.h"
#include "cli/cli_commands.h"
#include "cli/suggest.h"

namespace corvanto {

namespace {

// Heading under which each subcommand added here is listed in the program's help. Each
// add...Command function applies it, so the five commands appear together.
constexpr const char* kCommandsGroup = "Órdenes";

// Ends the program's footer and every subcommand's footer, so the meaning of each exit code is
// shown in whichever help text the user reads.
const char* const kExitCodesText =
    "Códigos de salida: 0 hecho; 1 fallo o rechazo (no se ha escrito "
    "nada; motivo en stderr); 2 uso incorrecto; 3 informe escrito y "
    "alcanzado el nivel de --fail-on.";

// Replaces the words that CLI11's formatter prints in help texts with Spanish ones and sets the
// name column to 24 characters. The option defaults give later options their group heading. RunCli
// calls this before any command is added, so everything added afterwards takes these settings.
void spanishWords(CLI::App& app) {
  const auto formatter = app.get_formatter();
  formatter->label("Usage", "Uso");
  formatter->label("OPTIONS", "OPCIONES");
  formatter->label("SUBCOMMAND", "ORDEN");
  formatter->label("SUBCOMMANDS", "ÓRDENES");
  formatter->label("REQUIRED", "OBLIGATORIA");
  formatter->label("TEXT", "TEXTO");
  formatter->label("Positionals", "Argumentos");
  formatter->label("Excludes", "Excluye");
  formatter->label("Needs", "Requiere");
  formatter->label("Env", "Variable");
  formatter->column_width(24);
  app.option_defaults()->group("Opciones");
}

// Replaces CLI11's help and version flags with ones described in Spanish. The version text set
// here is what CallForVersion carries back to RunCli for printing. The footer is the usage guide,
// then the exit codes, then a pointer to the help command.
void addProgramHelp(CLI::App& app) {
  app.set_help_flag("-h,--help", "Muestra esta ayuda y termina");
  app.set_version_flag("--version", std::string("corvanto ") + kToolVersion,
                       "Muestra la versión y termina");
  app.footer(
      std::string("Uso habitual (solo lee la carpeta CONFIG; nunca escribe en ella):\n"
                  "  1. Antes de actualizar Home Assistant, guarda el inventario ANTES:\n"
                  "       corvanto capture --config /ruta/a/config\n"
                  "     Se guarda como antes_<fecha>_<hora>_000000000.json en la carpeta de la "
                  "aplicación:\n"
                  "     ~/.local/share/QuillmereHub/Corvanto en Linux ($XDG_DATA_HOME si está "
                  "definida),\n"
                  "     %LOCALAPPDATA%\\QuillmereHub\\Corvanto en Windows. Al terminar se muestra "
                  "la orden exacta del paso 2.\n"
                  "  2. Después de actualizar a 2026.11 o posterior, audita y genera el informe:\n"
                  "       corvanto audit --config /ruta/a/config --before latest\n"
                  "     (latest: el inventario ANTES más reciente de la carpeta de la aplicación). "
                  "Sin --before se\n"
                  "     audita solo el estado actual. El informe es un archivo nuevo en un disco "
                  "local, fuera de la\n"
                  "     carpeta CONFIG.\n"
                  "  Sin acceso a la carpeta: --backup COPIA.tar en lugar de --config lee la "
                  "configuración de una copia\n"
                  "  de seguridad de Home Assistant (cifrada: la clave con --key-file, "
                  "CORVANTO_BACKUP_KEY o en el terminal).\n"
                  "  Sin argumentos, en un terminal: las mismas pantallas que la ventana.\n") +
      kExitCodesText + "\nMás detalles: corvanto help <orden>");
}

// --config and its alternative, --backup with --key-file. Which of them is given is checked
// before CLI11 parses (exactly one of --config and --backup).
void addConfigOptions(CLI::App* cmd, ConfigOptions& options, const char* configHelp) {
  // The three options are independent as far as CLI11 knows. Their rules live in
  // configChoiceError, which precheck runs before parsing. They write into the ConfigOptions part
  // of whichever command's options struct is passed in.
  cmd->add_option("--config", options.Config, configHelp)->option_text("CARPETA");
  cmd->add_option("--backup", options.Backup,
                  "Copia de seguridad de Home Assistant (.tar) que leer en lugar de la carpeta; "
                  "nada se extrae al disco")
      ->option_text("ARCHIVO");
  cmd->add_option("--key-file", options.KeyFile,
                  "Archivo con la clave de una copia cifrada (la clave sola o el kit de "
                  "emergencia). Sin él, la clave se toma de CORVANTO_BACKUP_KEY o se pide en el "
                  "terminal sin mostrarla; nunca como valor de una opción")
      ->option_text("ARCHIVO");
}

// Each add...Command function follows one pattern. The options struct is held by a shared pointer
// captured in the callback, so the fields CLI11 fills while parsing outlive this function. The
// callback, run once the subcommand is parsed, stores the action's result in RunCli's exitCode.
void addScanCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd =
      app.add_subcommand("scan", "Imprime el inventario de una carpeta de configuración");
  cmd->group(kCommandsGroup);
  cmd->get_help_ptr()->group("Opciones");
  auto options = std::make_shared<ScanOptions>();
  addConfigOptions(cmd, *options, "Carpeta de configuración de Home Assistant");
  cmd->add_flag("--stats", options->Stats,
                "Muestra en la salida de errores las llamadas al sistema de archivos del examen");
  cmd->footer(std::string("Solo lee la carpeta CONFIG. El inventario sale por la salida "
                          "estándar.\n") +
              kExitCodesText);
  // Runs during app.parse; the value it stores becomes RunCli's return value.
  cmd->callback([options, &exitCode] { exitCode = RunScan(*options); });
}

void addCaptureCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "capture", "Antes de actualizar: guarda el inventario ANTES en la carpeta de la aplicación");
  cmd->group(kCommandsGroup);
  cmd->get_help_ptr()->group("Opciones");
  auto options = std::make_shared<CaptureOptions>();
  addConfigOptions(cmd, *options, "Carpeta CONFIG de Home Assistant (la que incluye .storage)");
  cmd->add_flag("--export", options->ExportCopy,
                "Guarda además una copia del inventario (copia_inventario_...json)");
  cmd->footer(
      std::string("Solo lee la carpeta CONFIG. El inventario se guarda como un archivo nuevo "
                  "antes_<fecha>_<hora>_000000000.json en la carpeta de la aplicación "
                  "(~/.local/share/QuillmereHub/Corvanto en Linux). Se niega a capturar una "
                  "carpeta que ya indica Home Assistant 2026.11 o posterior, y no da por buena "
                  "una captura que la auditoría no podría usar (errores de lectura, falta "
                  ".storage): entonces no guarda nada y termina con 1. Al terminar muestra la "
                  "orden de auditoría que usa la captura.\n") +
      kExitCodesText);
  cmd->callback([options, &exitCode] { exitCode = RunCapture(*options); });
}

void addAuditCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "audit", "Después de actualizar: audita la carpeta CONFIG y genera el informe HTML");
  cmd->group(kCommandsGroup);
  cmd->get_help_ptr()->group("Opciones");
  auto options = std::make_shared<AuditCliOptions>();
  addConfigOptions(cmd, *options, "Carpeta CONFIG de Home Assistant (la que incluye .storage)");
  cmd->add_option("--before", options->Before,
                  "Inventario ANTES que quieras comparar (antes_...json o "
                  "copia_inventario_...json); latest: el más reciente de la carpeta de la "
                  "aplicación. Sin él, se audita solo el estado actual")
      ->option_text("ARCHIVO|latest");
  cmd->add_option("--report", options->Report,
                  "Dónde guardar el informe HTML: un archivo nuevo, o una carpeta existente "
                  "(con el nombre sugerido dentro), en un disco local y fuera de la carpeta "
                  "CONFIG. Por omisión informe_marketplace_<fecha>_<hora>.html en la carpeta "
                  "actual")
      ->option_text("RUTA");
  cmd->add_option("--json", options->Json,
                  "Guarda además el informe en JSON en este archivo nuevo; - lo escribe en la "
                  "salida estándar")
      ->option_text("ARCHIVO|-");
  // Both flags are kept as pointers so they can be linked. Giving both makes CLI11 throw
  // ExcludesError, which RunCli turns into its own message.
  CLI::Option* yes = cmd->add_flag(
      "--yes", options->Yes,
      "Responde sí si la identidad de la instalación no se puede verificar automáticamente");
  CLI::Option* no = cmd->add_flag("--no", options->No, "Responde no a esa pregunta");
  yes->excludes(no);
  cmd->add_option("--fail-on", options->FailOn,
                  "Termina con 3 si el informe tiene errores (error) o errores o advertencias "
                  "(warning)")
      ->option_text("error|warning")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            // CLI11 takes an empty string from the validator as acceptance and any other text as
            // the error. It raises that text as a ParseError, which RunCli reports with the
            // general help hint. For example, --fail-on info yields the message built here.
            return value == "error" || value == "warning"
                       ? std::string()
                       : "'" + value + "' no es un nivel válido; usa error o warning";
          },
          "error|warning"));
  cmd->add_flag("--open", options->Open,
                "Abre el informe en el navegador (sin esperar); sin --open solo se abre cuando "
                "se trabaja en un terminal interactivo con pantalla");
  cmd->footer(std::string("Solo lee la carpeta CONFIG. Se niega a auditar una carpeta que indica "
                          "una versión anterior a 2026.11 y a comparar inventarios de "
                          "instalaciones distintas. Sin terminal ni --yes/--no, la pregunta de "
                          "identidad se responde no. Las rutas de --report y --json se "
                          "comprueban antes de analizar nada.\n") +
              kExitCodesText);
  cmd->callback([options, &exitCode] { exitCode = RunAudit(*options); });
}

void addAnalyzeCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand(
      "analyze", "Imprime en JSON el informe de un inventario actual, comparado o no con otro");
  cmd->group(kCommandsGroup);
  cmd->get_help_ptr()->group("Opciones");
  auto options = std::make_shared<AnalyzeOptions>();
  // Because this option is required, precheck names it as missing before CLI11 parses. For
  // example, "corvanto analyze" alone gives the missing-option error for --after.
  cmd->add_option("--after", options->After, "Inventario del estado actual (archivo JSON)")
      ->required()
      ->option_text("ARCHIVO");
  cmd->add_option("--before", options->Before,
                  "Inventario ANTES con el que compararlo; se comprueba como en la auditoría")
      ->option_text("ARCHIVO");
  cmd->add_option("--html", options->HTML,
                  "Escribe además la página HTML del informe en este archivo nuevo")
      ->option_text("ARCHIVO");
  cmd->footer(std::string("Solo lee los archivos indicados. Como la auditoría, se niega a "
                          "comparar inventarios de instalaciones distintas (huellas de "
                          "instalación conocidas y diferentes).\n") +
              kExitCodesText);
  cmd->callback([options, &exitCode] { exitCode = RunAnalyze(*options); });
}

void addHelpCommand(CLI::App& app, int& exitCode) {
  CLI::App* cmd = app.add_subcommand("help", "Muestra la ayuda del programa o de una orden");
  cmd->group(kCommandsGroup);
  cmd->get_help_ptr()->group("Opciones");
  auto topic = std::make_shared<std::string>();
  cmd->add_option("orden", *topic, "La orden de la que quieres ayuda")->option_text("ORDEN");
  // The topic is the first positional after help. Precheck has already refused a topic that names
  // no subcommand, so get_subcommand finds it. An empty topic prints the whole program help
  // instead.
  cmd->callback([&app, topic, &exitCode] {
    const std::string text =
        topic->empty() ? app.help() : app.get_subcommand(*topic)->help(app.get_name());
    exitCode = WriteStdout(text) ? kExitDone : kExitFailed;
  });
}

std::vector<std::string> subcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // With a filter, get_subcommands lists every subcommand that passes it, parsed or not, and this
  // filter accepts all. The call without arguments in RunCli gives only the subcommands chosen on
  // the command line.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

const CLI::App* findSubcommand(const CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->get_name() == name) return sub;
  }
  return nullptr;
}

// Builds candidate spellings for ClosestName: each long name with two dashes and each short name
// with one, such as --help and -h for the help flag.
std::vector<std::string> optionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* opt : app.get_options()) {
    for (const std::string& l : opt->get_lnames())
      names.push_back("--" + l);
    for (const std::string& s : opt->get_snames())
      names.push_back("-" + s);
  }
  return names;
}

std::string suggestion(const std::string& typed, const std::vector<std::string>& valid) {
  const std::string closest = ClosestName(typed, valid);
  // Empty when ClosestName returns no name, so the error ends without a guess.
  return closest.empty() ? std::string() : "; ¿quisiste decir '" + closest + "'?";
}

// Commands that read a configuration take it from exactly one of --config and --backup, and a
// key file only with a backup. The usage error, or the empty text.
std::string configChoiceError(const CLI::App& command,
                              const std::vector<const CLI::Option*>& seen) {
  // Matches against the options met on the command line, whatever their values, so --config= with
  // nothing after it still counts as given.
  const auto given = [&](const char* name) {
    return std::any_of(seen.begin(), seen.end(),
                       [name](const CLI::Option* o) { return o->check_name(name); });
  };
  const std::vector<const CLI::Option*> options = command.get_options();
  // Only a command that offers --backup is held to this rule. Analyze and help have no such
  // option, so they pass here with the empty text.
  const bool hasChoice = std::any_of(options.begin(), options.end(), [](const CLI::Option* o) {
    return o->check_name("--backup");
  });
  if (!hasChoice) return {};
  const bool config = given("--config");
  const bool backup = given("--backup");
  // For example, "capture --config a --backup b.tar" stops here, while "scan" with neither option
  // stops at the next check.
  if (config && backup) {
    return "usa --config (la carpeta) o --backup (una copia de seguridad), no las dos";
  }
  if (!config && !backup) {
    return "falta la opción --config (la carpeta CONFIG) o --backup (una copia de seguridad)";
  }
  // Checked after the choice, so a command given neither --config nor --backup reports that first,
  // even if --key-file was given.
  if (given("--key-file") && !backup) return "--key-file solo sirve con --backup";
  return {};
}

// A usage error found before CLI11 parses: unknown commands and options are named (with the
// closest valid one) before any "is required" could hide them. Empty when CLI11 may parse.
struct Precheck {
  std::string Error;    // the usage error, without the program prefix
  std::string HelpHint; // the help command that fits
};

// Walks the arguments once, starting after the program name. current stays the program until a
// subcommand name is met. Options are looked up only among current's own, so an option placed
// before the subcommand name is reported as unknown at program level.
Precheck precheck(const CLI::App& app, const std::vector<std::string>& args) {
  const CLI::App* current = &app;
  std::vector<const CLI::Option*> seen;
  bool help = false;
  bool positionalSeen = false;
  const auto hint = [&] {
    return current == &app ? std::string("corvanto --help")
                           : "corvanto help " + current->get_name();
  };
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is not treated as an option. After an option that takes a value it is consumed as
    // that value (as in --json -); elsewhere it is a positional.
    if (arg.size() > 1 && arg[0] == '-') {
      const std::size_t eq = arg.find('=');
      // For "--report=x" only the part before "=" is matched against option names.
      const std::string name = arg.substr(0, eq);
      const CLI::Option* found = nullptr;
      for (const CLI::Option* opt : current->get_options()) {
        if (opt->check_name(name)) found = opt;
      }
      if (found == nullptr) {
        return {"opción desconocida '" + name + "'" + suggestion(name, optionNames(*current)),
                hint()};
      }
      const bool request = name == "-h" || name == "--help" || name == "--version";
      help = help || request;
      seen.push_back(found);
      // An option that takes a value and was written without "=" consumes the next argument, so in
      // "audit --before latest" the word latest is never read as a positional. Flags expect no
      // value and consume nothing.
      if (!request && found->get_items_expected_min() > 0 && eq == std::string::npos) {
        if (i + 1 >= args.size()) return {"falta el valor de " + name, hint()};
        ++i;
      }
      continue;
    }
    // At program level the first positional must name a subcommand; positionals after it are
    // checked against that subcommand.
    if (current == &app) {
      const CLI::App* sub = findSubcommand(app, arg);
      if (sub == nullptr) {
        return {"orden desconocida '" + arg + "'" + suggestion(arg, subcommandNames(app)), hint()};
      }
      current = sub;
      continue;
    }
    // The help command takes one positional, a command name. A second positional falls through to
    // the unexpected-argument error.
    if (current->get_name() == "help" && !positionalSeen) {
      positionalSeen = true;
      if (findSubcommand(app, arg) == nullptr) {
        return {"orden desconocida '" + arg + "'" + suggestion(arg, subcommandNames(app)),
                "corvanto help"};
      }
      continue;
    }
    return {"argumento inesperado '" + arg + "'", hint()};
  }
  // Once -h, --help or --version has been seen, missing commands and options go unreported, so
  // CLI11 gets to show the help or the version.
  if (help) return {};
  if (current == &app) {
    // The message lists the subcommand names, joined by commas, in the order they were added.
    return {"falta la orden (" +
                [&] {
                  std::string list;
                  for (const std::string& n : subcommandNames(app))
                    list += (list.empty() ? "" : ", ") + n;
                  return list;
                }() +
                ")",
            hint()};
  }
  // Only options marked required are checked here. A required option counts as present once its
  // name was pushed into seen while walking the arguments.
  for (const CLI::Option* opt : current->get_options()) {
    if (opt->get_required() && std::find(seen.begin(), seen.end(), opt) == seen.end()) {
      return {"falta la opción obligatoria " + opt->get_name(), hint()};
    }
  }
  // The last check is the choice between --config and --backup. When it passes, Error is empty and
  // RunCli hands the arguments to CLI11, ignoring the hint.
  return {configChoiceError(*current, seen), hint()};
}

// Prints the message through PrintProgramMessage, then a line naming the fitting help command on
// standard error. The caller returns kExitUsage as the exit code.
int usageError(const std::string& message, const std::string& helpCommand) {
  PrintProgramMessage(message);
  std::fprintf(stderr, "Ayuda: %s\n", helpCommand.c_str());
  return kExitUsage;
}

} // namespace

int RunCli(const std::vector<std::string>& args) {
  CLI::App app{"Corvanto: auditoría de solo lectura de una carpeta de configuración de Home "
               "Assistant"};
  app.name("corvanto");
  app.require_subcommand(1);
  // Each command's callback writes this through a captured reference during app.parse. It stays
  // kExitDone only when no callback changes it.
  int exitCode = kExitDone;

  spanishWords(app);
  addProgramHelp(app);
  addScanCommand(app, exitCode);
  addCaptureCommand(app, exitCode);
  addAuditCommand(app, exitCode);
  addAnalyzeCommand(app, exitCode);
  addHelpCommand(app, exitCode);

  // With only the program name there is no parsing at all; the program's help text is handed to
  // RunWithoutArguments.
  if (args.size() <= 1) return RunWithoutArguments(app.help());
  // A usage error found by precheck ends the program before CLI11 sees the arguments, so CLI11's
  // own messages for these cases are never shown.
  if (const Precheck p = precheck(app, args); !p.Error.empty()) {
    return usageError(p.Error, p.HelpHint);
  }
  // CLI11 takes the arguments without the program name, in reverse order.
  std::vector<std::string> rest(args.rbegin(), args.rend());
  // After the reversal the program name is the last element, so it is removed from the back.
  rest.pop_back();
  try {
    app.parse(rest);
  } catch (const CLI::CallForHelp&) {
    // Called without a filter, get_subcommands gives only the subcommands chosen in this parse. So
    // "corvanto audit -h" prints the audit help, and "corvanto -h" prints the program's.
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    return WriteStdout(chosen.empty() ? app.help() : chosen.front()->help(app.get_name()))
               ? kExitDone
               : kExitFailed;
  } catch (const CLI::CallForVersion& e) {
    // what() carries the version text set in addProgramHelp; a newline is added after it.
    return WriteStdout(std::string(e.what()) + "\n") ? kExitDone : kExitFailed;
  } catch (const CLI::ExcludesError&) {
    return usageError("--yes y --no no se pueden usar juntas", "corvanto help audit");
  } catch (const CLI::ParseError& e) {
    // What the check above lets through: a value refused by its validator, which already
    // speaks Spanish ("--fail-on: 'info' no es un nivel válido...").
    return usageError(e.what(), "corvanto --help");
  }
  // The code set by the callback of the subcommand that ran during parsing.
  return exitCode;
}

} // namespace corvanto
