// Words the inventory records and the analysis compares: the classification of a custom
// integration folder, the kinds of YAML reference and the codes of log signals. Both sides use
// these constants, so a word changed in one place cannot silently stop a rule from matching.
#pragma once

#include <string_view>

namespace corvanto {

// ---- Classification of a custom_components folder ----

inline constexpr std::string_view kClassLeftover = "residuo_o_deshabilitado";
inline constexpr std::string_view kClassValid = "integracion_estructura_valida";
inline constexpr std::string_view kClassIncompleteConfigured = "incompleto_con_entrada_configurada";
inline constexpr std::string_view kClassNeedsReview = "requiere_revision";
inline constexpr std::string_view kClassUnidentified = "carpeta_no_identificada_como_integracion";

// ---- Kinds of YAML reference ----

inline constexpr std::string_view kKindNotifyTelegram = "notify.telegram";
inline constexpr std::string_view kKindLegacyPlatform = "plataforma notify telegram heredada";
inline constexpr std::string_view kKindHacsTemplate = "plantilla integration_entities('hacs')";

// ---- Codes of the signals counted in the log ----

inline constexpr std::string_view kSignalTelegramActionNotFound = "TELEGRAM_ACTION_NOT_FOUND";
inline constexpr std::string_view kSignalVacuumDuplicateElement = "VACUUM_DUPLICATE_ELEMENT";
inline constexpr std::string_view kSignalAirzoneCloudStatusFailure = "AIRZONE_CLOUD_STATUS_FAILURE";

// ---- Coverage of the YAML reference walk ----

// Appended to the coverage text ("extended_scan_status") when the walk stopped early; a loaded
// inventory is partial when its text holds kPartialReadingWords.
inline constexpr std::string_view kPartialReadingNote =
    "; lectura parcial o límite de archivos alcanzado";
inline constexpr std::string_view kPartialReadingWords = "lectura parcial";
// Followed by the names of the links in custom_components that were not followed, joined with ", ".
inline constexpr std::string_view kLinksNotFollowedNote =
    "; enlaces de custom_components no seguidos (fuera de la carpeta o en bucle): ";

} // namespace corvanto
