// The personalised manual check guides: the main list and the two conditional extended guides.
#include <algorithm>
#include <set>

#include "analysis/internal.h"
#include "base/ascii.h"
#include "inventory/vocabulary.h"

namespace corvanto {

namespace {

// Turns a flag into the text shown in evidence strings, so a component with a manifest reads
// "manifest.json=true".
const char* word(bool b) {
  return b ? "true" : "false";
}

// Texts stay whole on one line each, so a search for a sentence finds the line that makes it.
// clang-format off

ManualCheck lostIntegration(const std::string& name) {
  // The ID is left empty here, as in every guide built below; number() fills it in once the whole
  // list is assembled. `name` is the folder key under custom_components/ from the
  // before-inventory.
  return {"", GuideKind::PossibleLoss, name,
          "El inventario anterior contenía custom_components/" + name + ", pero el actual no.",
          "Si se retiró a propósito o si se perdió tras la migración.",
          {"En Home Assistant, abre Ajustes → Dispositivos y servicios → Integraciones y busca «" + name + "».",
           "Comprueba si sus entidades existen y siguen disponibles; si usas automatizaciones que dependen de ellas, revisa sus trazas.",
           "Contrasta con la copia de seguridad anterior, sin restaurarla sobre tu casa actual."},
          "La integración sigue disponible o se confirma una retirada voluntaria.",
          "No reinstales sin comprobar compatibilidad y sin copia de seguridad. Consulta los registros y la documentación del desarrollador."};
}

ManualCheck lostCardFolder(const std::string& name) {
  // `name` is a www/community folder key that existed in the before-inventory and is absent now;
  // the same name is used as the guide's subject and in the text of the first step.
  return {"", GuideKind::PossibleLoss, name,
          "La carpeta www/community/" + name + " estaba antes, pero ahora no aparece.",
          "Si la tarjeta ha cambiado de nombre, se retiró a propósito o está realmente perdida.",
          {"Abre un dashboard donde usaras la tarjeta «" + name + "».",
           "Comprueba si aparece un aviso de elemento personalizado desconocido.",
           "Revisa los recursos de dashboard y el estado del repositorio en Marketplace."},
          "La tarjeta se renderiza correctamente, o su eliminación fue intencionada.",
          "Si el dashboard está roto, revisa los recursos y la versión instalada; no borres otras tarjetas para corregirla."};
}

ManualCheck missingResource(const Resource& r) {
  // The file path comes from resourceFileOf, which is called twice: once for the evidence and once
  // for the second step. So both texts name the same file for a given resource.
  return {"", GuideKind::MissingResource, r.URL,
          "Existe una referencia a " + r.URL + " pero no se ha encontrado " + resourceFileOf(r),
          "Si el navegador puede cargar el recurso desde otra ubicación o si la tarjeta falla.",
          {"Abre el dashboard que utiliza el recurso «" + r.URL + "».",
           "Comprueba la lista de recursos configurados y la existencia de " + resourceFileOf(r) + ".",
           "Si falla, consulta la consola del navegador y el estado de instalación de la tarjeta en Marketplace."},
          "El recurso se sirve correctamente y la tarjeta correspondiente carga.",
          "Corrige la referencia sólo si se confirma que el archivo no existe o fue renombrado; conserva una copia antes de modificar YAML."};
}

ManualCheck marketplaceAndRepairs() {
  // Takes no input: BuildManualChecks adds this guide, and the two after it, whatever the snapshot
  // holds.
  return {"", GuideKind::System, "Marketplace y reparaciones",
          "Se han revisado los archivos disponibles en .storage; algunas reparaciones sólo se muestran en ejecución.",
          "Que Marketplace abra y no tenga avisos pendientes relacionados con la migración.",
          {"En Home Assistant abre Ajustes → Marketplace y comprueba que carga.",
           "Abre Ajustes → Sistema → Reparaciones y lee los avisos que mencionen HACS, Marketplace, recursos o integraciones.",
           "Si hay un aviso, anota su texto exacto y el nombre del elemento afectado."},
          "Marketplace abre y no hay avisos que indiquen una migración incompleta.",
          "No borres .storage ni reinstales integraciones a ciegas. Anota el mensaje y revisa los registros en Ajustes → Sistema → Registros."};
}

ManualCheck integrationsAndAutomations() {
  return {"", GuideKind::System, "Integraciones y automatizaciones",
          "Los registros de entidades y configuración se inspeccionan sin ejecutar servicios.",
          "Que las automatizaciones y los dispositivos de la vivienda respondan en tiempo real.",
          {"Abre Ajustes → Automatizaciones y escenas y revisa errores o automatizaciones deshabilitadas.",
           "Prueba sólo acciones seguras de tus automatizaciones importantes; no hagas pruebas que puedan activar alarmas, calefacción, motores o electricidad de forma insegura.",
           "Consulta las trazas de una automatización crítica y verifica cuándo se ejecutó correctamente."},
          "Las funciones relevantes conservan su comportamiento habitual.",
          "Abre la traza y los registros; identifica la integración o entidad concreta antes de modificar nada."};
}

ManualCheck customRepositories() {
  // Like the two guides above, this one is fixed. Its place in the list depends only on how many
  // loss and missing-resource guides come before it.
  return {"", GuideKind::Marketplace, "Repositorios personalizados",
          "La herramienta no afirma conocer con certeza el catálogo interno de repositorios de Marketplace.",
          "Que los repositorios que añadiste manualmente sigan visibles y puedan recibir actualizaciones.",
          {"Abre Ajustes → Marketplace.",
           "Accede a la sección o filtros de repositorios personalizados de tu versión.",
           "Comprueba los que utilizabas y revisa si muestran avisos de incompatibilidad o actualización."},
          "Los repositorios necesarios aparecen y no tienen avisos de gestión pendientes.",
          "Comprueba los requisitos de cada repositorio; algunos necesitan hacs.json o adaptar su estructura al nuevo Marketplace."};
}

ManualCheck integration(const std::string& name, const Component& c) {
  // Evidence always states both files as true/false. With name "foo", Manifest true and Init false
  // it reads "Se encontró custom_components/foo; manifest.json=true, __init__.py=false".
  std::string evidence = "Se encontró custom_components/" + name + "; manifest.json=" + word(c.Manifest) + ", __init__.py=" + word(c.Init);
  // The version clause is appended only when a version was declared; an empty version leaves the
  // evidence ending at the __init__.py flag.
  if (!c.Version.empty()) evidence += "; versión declarada " + c.Version;
  return {"", GuideKind::Integration, name, evidence,
          "Si la integración se carga correctamente, crea/actualiza sus entidades y funciona con su dispositivo o servicio.",
          {"Abre Ajustes → Dispositivos y servicios → Integraciones y localiza «" + name + "» (puede mostrarse con otro nombre comercial).",
           "Abre sus dispositivos o entidades, consulta su estado y revisa si existen errores o mensajes de configuración.",
           "Comprueba una función segura y representativa de esa integración (por ejemplo, una lectura que se actualice) y revisa Ajustes → Sistema → Registros."},
          "Las entidades esperadas existen, se actualizan y la función elegida responde.",
          "Consulta el registro y la documentación de la integración; no elimines la entrada de configuración sin copia de seguridad."};
}

ManualCheck cardFolder(const std::string& name, std::size_t files) {
  // `files` is the size of the plugin's file list. It is widened to long long because that is the
  // type passed to decimal(), so a folder with 3 entries reads "(3 archivos JavaScript
  // identificados)".
  return {"", GuideKind::CardOrResource, name,
          "Encontrada www/community/" + name + " (" + decimal(static_cast<long long>(files)) + " archivos JavaScript identificados).",
          "Que la tarjeta se represente en el navegador y muestre datos sin fallos de JavaScript.",
          {"Abre el dashboard donde utilizas «" + name + "».",
           "Comprueba que el componente se renderiza y presenta información coherente.",
           "Si falla, recarga completamente el navegador y revisa los recursos del dashboard en Ajustes; en un PC también puedes consultar la consola del navegador (F12)."},
          "La tarjeta aparece sin errores y muestra valores acordes con las entidades que utiliza.",
          "Verifica la versión del recurso, la referencia al archivo JavaScript y los errores del navegador; no cambies rutas si siguen funcionando."};
}

ManualCheck theme(const std::string& entry) {
  // `entry` is the name of an entry in the snapshot's Themes and is shown as a path under themes/.
  return {"", GuideKind::Theme, entry,
          "Se encontró un archivo de tema en themes/" + entry,
          "Que pueda seleccionarse y se aplique visualmente sin errores.",
          {"En Home Assistant abre tu perfil y busca la selección de tema.",
           "Selecciona el tema asociado al archivo «" + entry + "», si está cargado, y comprueba colores y componentes.",
           "Restaura tu tema anterior después de la prueba si lo prefieres."},
          "El tema está disponible y se visualiza correctamente.",
          "Revisa la configuración de themes en configuration.yaml y las reparaciones o registros."};
}

ManualCheck templateFile(const std::string& entry) {
  // `entry` is an entry of the snapshot's Templates, shown as a path under custom_templates/.
  return {"", GuideKind::Template, entry,
          "Existe custom_templates/" + entry,
          "Que las plantillas que llaman a este archivo se procesen sin error.",
          {"Abre Herramientas para desarrolladores → Plantillas.",
           "Prueba una plantilla no sensible que utilice «" + entry + "» y consulta su salida.",
           "Comprueba que no hay errores relacionados en los registros."},
          "La plantilla produce el resultado esperado.",
          "Revisa sintaxis y referencias de la plantilla, especialmente funciones antiguas que dependan de HACS."};
}

ManualCheck legacyCode(const std::string& key, std::int64_t count) {
  // `count` is the Python-file count stored for the legacy key. It goes to decimal() without a
  // cast because it is already a 64-bit integer.
  return {"", GuideKind::LegacyCode, key,
          "Hay " + decimal(count) + " archivos Python visibles en " + key + ".",
          "Si alguno procedía de HACS, que tenga un método alternativo de actualización.",
          {"Comprueba si ese código lo instalaste mediante HACS o manualmente.",
           "Revisa si sigue ejecutándose y si aparece alguna reparación de Marketplace.",
           "Identifica el nuevo método de actualización indicado por su desarrollador."},
          "Las funciones siguen trabajando y dispones de un método documentado para mantenerlas.",
          "No borres sus archivos: Marketplace deja de gestionar AppDaemon y Python Scripts, pero no necesariamente dejan de funcionar."};
}

ManualCheck vacuumCard(const std::string& url) {
  // Only the URL of the first matching resource appears in the evidence. extendedManualChecks
  // builds this guide at most once, even when several resources mention vacuum.
  return {"", GuideKind::BrowserCard, "Vacuum Card",
          "Recurso registrado: " + url,
          "Si dos recursos registran vacuum-card, el navegador podría rechazar la segunda carga.",
          {"Abre Paneles de control → Recursos y localiza los archivos vacuum-card.js.",
           "Comprueba si hay dos referencias, una en /local/ y otra en /local/community/.",
           "Abre la tarjeta del aspirador y verifica cómo se dibuja. Revisa F12 → Consola si no carga.",
           "Conserva una copia de las referencias y elimina únicamente la duplicada si confirmas cuál usa el panel."},
          "Solo se carga una versión y la tarjeta del aspirador se muestra correctamente.",
          "No borres ambas rutas: revisa la versión que usa cada dashboard y vuelve a cargar el navegador."};
}

ManualCheck telegramReferences(std::size_t references, std::size_t files) {
  // `references` counts every match and `files` counts distinct files, so 3 matches spread over 2
  // files read "3 coincidencias textuales en 2 archivos".
  return {"", GuideKind::Notifications, "Referencias a Telegram",
          decimal(static_cast<long long>(references)) + " coincidencias textuales en " + decimal(static_cast<long long>(files)) + " archivos examinados. El análisis no demuestra que estén activas ni que correspondan a automatizaciones distintas.",
          "Cuáles están cargadas, cuáles han fallado y sus destinatarios.",
          {"Revisa los ejemplos y ubicaciones del aviso automático.",
           "Abre las automatizaciones o scripts asociados y comprueba sus trazas.",
           "Revisa los destinatarios y formatos antes de hacer cambios."},
          "Los avisos necesarios se entregan y sus automatizaciones continúan.",
          "Consulta los registros y la documentación de Telegram bot."};
}

// clang-format on

// Gives each guide its ID: `prefix` followed by its position, counting from 1.
void number(std::vector<ManualCheck>& guides, const std::string& prefix) {
  // IDs follow position, counting from 1: with prefix "m", three guides become "m1", "m2" and
  // "m3". Reordering the push_back calls in a builder therefore renumbers every guide after the
  // moved one.
  for (std::size_t i = 0; i < guides.size(); ++i) {
    guides[i].ID = prefix + decimal(static_cast<long long>(i + 1));
  }
}

} // namespace

// Guide order, and thus numbering, is fixed: losses against `before`, then unresolved resources,
// the three fixed system guides, current components, card folders, themes, templates and legacy
// folders. A null `before` skips only the loss section, so the first guide becomes either a
// missing resource or the Marketplace guide.
std::vector<ManualCheck> BuildManualChecks(const Snapshot& s, const Snapshot* before) {
  std::vector<ManualCheck> guides;
  if (before != nullptr) {
    for (const auto& [name, c] : before->Components) {
      // A component counts as lost when its folder key is in the before-inventory but not in the
      // current one. "hacs" is skipped, so its disappearance never yields a loss guide.
      if (name != "hacs" && s.Components.count(name) == 0) guides.push_back(lostIntegration(name));
    }
    for (const auto& [name, files] : before->Plugins) {
      // Card folders are compared by key alone; a folder that exists in both inventories but has
      // different files gives no guide here.
      if (s.Plugins.count(name) == 0) guides.push_back(lostCardFolder(name));
    }
  }
  for (const Resource& r : s.Resources) {
    // One guide per resource whose file was not found. Resources whose file exists add nothing.
    if (!r.Exists) guides.push_back(missingResource(r));
  }
  guides.push_back(marketplaceAndRepairs());
  guides.push_back(integrationsAndAutomations());
  guides.push_back(customRepositories());
  for (const auto& [name, c] : s.Components) {
    // "hacs" is excluded here as well, so no integration guide is ever built for it, whether or
    // not it is still present.
    if (name != "hacs") guides.push_back(integration(name, c));
  }
  for (const auto& [name, files] : s.Plugins)
    guides.push_back(cardFolder(name, files.size()));
  for (const std::string& entry : s.Themes)
    guides.push_back(theme(entry));
  for (const std::string& entry : s.Templates)
    guides.push_back(templateFile(entry));
  // Legacy folders in ascending key order, so the guide numbers are reproducible.
  for (const auto& [key, count] : s.Legacy)
    guides.push_back(legacyCode(key, count));
  // Numbering runs once, after every push, so the IDs match the final order of the list.
  number(guides, "m");
  return guides;
}

// Produces at most two guides: one vacuum-card guide and one Telegram guide. When only the
// Telegram guide applies it gets "v3_1", not "v3_2".
std::vector<ManualCheck> extendedManualChecks(const Snapshot& s) {
  std::vector<ManualCheck> guides;
  for (const Resource& r : s.Resources) {
    // A resource whose path ends in ".js" (case-insensitive) and that defines no recognised custom
    // element is skipped. A resource with a non-.js path is still examined even when its element
    // list is empty.
    if (r.ElementNames.empty() && EndsWithFoldAscii(r.Path, ".js")) continue;
    // The match is case-insensitive on the URL, so "/local/Vacuum-Card.js" matches. The break
    // keeps only the first matching resource, in the snapshot's resource order.
    if (LowerAscii(r.URL).find("vacuum") != std::string::npos) {
      guides.push_back(vacuumCard(r.URL));
      break;
    }
  }

  std::size_t references = 0;
  std::set<std::string> files;
  for (const CodeReference& ref : s.References) {
    // Only references of the notify.telegram kind count; every other kind of reference is ignored
    // here.
    if (ref.Kind != kKindNotifyTelegram) continue;
    ++references;
    // The set deduplicates file names, so several matches in one file count as a single file.
    files.insert(ref.File);
  }
  // With no matching reference, no Telegram guide is added and the vacuum guide, if any, keeps ID
  // "v3_1".
  if (references >= 1) guides.push_back(telegramReferences(references, files.size()));

  // The prefix differs from the main list's "m", so IDs from the two lists never collide.
  number(guides, "v3_");
  return guides;
}

} // namespace corvanto
