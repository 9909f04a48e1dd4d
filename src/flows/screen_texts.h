// The texts of the three screens, shared by the window and the terminal front end.
#pragma once

#include "base/version.h"

namespace corvanto {

namespace screen_texts {

// A development build calls itself private; a release names its version alone.
inline constexpr const char* kWindowTitle =
    kReleaseBuild ? "Quillmere Hub | Corvanto v" CORVANTO_VERSION_NUMBER
                  : "Quillmere Hub | Corvanto v" CORVANTO_VERSION_NUMBER " privada";
inline constexpr const char* kBrand = "CORVANTO";
inline constexpr const char* kTagline =
    "Quillmere Hub · Beta · Solo lectura · Herramienta no oficial";
inline constexpr const char* kQuestion =
    "¿Has actualizado Home Assistant a la versión 2026.11 o posterior?";
inline constexpr const char* kAnswerNo = "NO · Todavía no";
inline constexpr const char* kAnswerYes = "SÍ · Ya he actualizado";
inline constexpr const char* kIntroHint =
    "Elige una opción. Si ya has actualizado sin captura previa, también puedes auditar.";
inline constexpr const char* kChangeAnswer = "← Cambiar respuesta";
// A share is named by its address: the output rules cannot tell whether a server given by name
// is this computer.
inline constexpr const char* kFolderLabel = "Carpeta CONFIG de Home Assistant (puedes pegar una "
                                            "ruta de red como \\\\192.168.1.50\\config):";
inline constexpr const char* kBrowse = "Examinar";
inline constexpr const char* kImport = "Importar otra...";
inline constexpr const char* kRun = "Ejecutar";
inline constexpr const char* kExport = "Exportar copia de inventario";
inline constexpr const char* kHelp = "Ayuda";
// Shown while a capture or an audit runs, where the export button was.
inline constexpr const char* kStop = "Detener";
inline constexpr const char* kStatusHeading = "ESTADO";
inline constexpr const char* kCaptureAction = "Guardar inventario ANTES de actualizar";
inline constexpr const char* kCapturePrior =
    "El inventario previo se guardará automáticamente en tu PC.";
inline constexpr const char* kCaptureStatus =
    "Selecciona la carpeta CONFIG de Home Assistant. Debe incluir .storage.\r\n\r\nLa aplicación "
    "guardará automáticamente el inventario anterior y lo recordará la próxima vez.";
inline constexpr const char* kAuditAction = "Auditar AHORA y generar informe";
inline constexpr const char* kAuditPrior =
    "Inventario ANTES (opcional): selecciona expresamente el archivo que quieras comparar.";
// The newest capture of this computer, offered on the audit screen: the button that puts it in the
// before-inventory box, and when it was saved ("Guardada en este PC el " + its date).
inline constexpr const char* kUseLatest = "Usar la última captura";
inline constexpr const char* kLatestSavedHead = "Guardada en este PC el ";
inline constexpr const char* kAuditStatusFoundHead = "Hay un inventario local disponible:\r\n";
inline constexpr const char* kAuditStatusFoundTail =
    "\r\n\r\nSelecciona expresamente el inventario con Importar otra o deja el campo vacío para "
    "auditar sin comparación.";
inline constexpr const char* kAuditStatusNone =
    "No se ha encontrado un inventario anterior en este PC.\r\n\r\nNo pasa nada: se realizará una "
    "auditoría del estado actual. No podrá demostrar si había recursos antes de "
    "actualizar.\r\n\r\nTambién puedes importar un inventario guardado en otro PC.";
inline constexpr const char* kHelpTitle = "Guía rápida";
inline constexpr const char* kHelpText =
    "1. Contesta si ya has actualizado a Home Assistant 2026.11 o posterior.\n\n2. Pega o "
    "selecciona la carpeta CONFIG compartida por red (necesitas acceso a .storage). Escribe el "
    "servidor por su dirección IP, como \\\\192.168.1.50\\config; la encontrarás en Home "
    "Assistant → Ajustes → Sistema → Red.\n\n3. Si "
    "respondes NO, se crea una captura local automática en "
    "LOCALAPPDATA\\QuillmereHub\\Corvanto.\n\n4. Si respondes SÍ, selecciona expresamente la "
    "captura anterior que quieras importar. Si no hay captura, audita el estado actual.\n\n5. "
    "Elige dónde guardar el informe HTML en una carpeta local; usa un nombre nuevo. Después se "
    "mostrará la ruta y se abrirá en el navegador.\n\nNo modifica Home Assistant ni consulta "
    "Internet. Revisa archivos, metadatos y algunas señales locales, pero no prueba entidades ni "
    "navegadores en vivo.";
inline constexpr const char* kFolderPickerTitle =
    "Selecciona la carpeta CONFIG de Home Assistant (debe incluir .storage)";
inline constexpr const char* kImportTitle = "Importar captura ANTES";
// Asked when the window is closed while an action runs.
inline constexpr const char* kStopTitle = "Operación en curso";
inline constexpr const char* kStopQuestion =
    "Corvanto todavía está trabajando. ¿Quieres detener la operación y cerrar? No quedará ningún "
    "archivo a medio escribir.";
// What a capture says to do next, once saved: the audit screen offers it with kUseLatest.
inline constexpr const char* kCaptureNextStep =
    "Ya puedes actualizar Home Assistant. Al volver, responde SÍ y pulsa «Usar la última "
    "captura» para compararla con esta. Guarda una copia aparte si vas a cambiar de ordenador.";
// The status after a capture or an audit that ended with a message and without its result, in
// place of the text of a step that no longer runs.
inline constexpr const char* kCaptureNotDone =
    "Captura no realizada: no se ha guardado ningún inventario.";
inline constexpr const char* kAuditNotDone =
    "Auditoría no realizada: no se ha generado ningún informe.";
// Put before the stage of a running scan, below the status text.
inline constexpr const char* kStagePrefix = "En curso: ";

} // namespace screen_texts

} // namespace corvanto
