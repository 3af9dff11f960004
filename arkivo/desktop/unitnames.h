// The names of arkivo's systemd user units: a template per command, instantiated with the
// name of a definition (arkivo-sichern@Briefe.service, arkivo-sichern@Briefe.timer).
#pragma once

#include <string>
#include <string_view>

namespace desktop {

// The template of the daily backup: "arkivo-sichern".
inline constexpr char kBackupTemplate[] = "arkivo-sichern";

// The instance text of a name as systemd-escape writes it: "/" becomes "-", letters,
// digits, ":", "_" and "." (but a leading ".") stay, every other byte becomes \xhh.
std::string EscapeInstance(std::string_view name);

// "<template>@<escaped name>.<type>", for instance arkivo-sichern@Meine\x20Daten.timer.
std::string UnitName(std::string_view unitTemplate, std::string_view name, std::string_view type);

// True when systemd accepts the text's length as a unit name (at most 255 bytes).
bool FitsUnitName(std::string_view unit);

}  // namespace desktop
